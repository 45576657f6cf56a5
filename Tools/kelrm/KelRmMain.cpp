/*
 * Turns the raw argument list into one command call and one exit code. The second argument picks a
 * row of a fixed table, whose function gets the remaining arguments and either returns an exit
 * code or throws. Both outcomes end in one of two helpers that flush the output streams: one turns
 * a failed standard output into exit code 2, the other prints the error and returns 2. A command
 * can therefore report an error from any depth by throwing.
 */
#include "KelRmCommands.h"

#include "KelRmToolText.h"

#include <exception>
#include <new>

namespace {

const wchar_t kUsage[] = L"usage: kelrm <command> [arguments]\n"
                         L"\n"
                         L"Commands for localized resource DLLs (<base>Res.dll in culture folders):\n"
                         L"  strings DLL [--json]                      every string-table entry (id, length, text)\n"
                         L"  resolve --folder F --base B [--culture C] [--ui C,...] [--fallback C] [--id N] [--json]\n"
                         L"                                            the candidates in search order and the file\n"
                         L"                                            the resource manager loads\n"
                         L"  coverage --folder F --base B [--reference C] [--json]\n"
                         L"                                            missing, extra, broken and empty strings of\n"
                         L"                                            every culture against the reference\n"
                         L"  pseudo DLL --out DLL2 [--expand N]        a pseudo-localized copy of a resource DLL\n"
                         L"  export REFERENCE.dll [--translation DLL] --language C (--po | --xliff) --out FILE\n"
                         L"  export --folder F --base B [--reference C] (--po | --xliff) --out-dir D\n"
                         L"                                            the strings as a file for translators\n"
                         L"  import FILE --template REFERENCE.dll --out OUT.dll [--untranslated omit] [--force]\n"
                         L"                                            the translated DLL from a PO or XLIFF file\n"
                         L"  diff OLD NEW [--base B] [--json]          ids added, removed and changed\n"
                         L"\n"
                         L"Every command takes --quiet (no progress, no summary), --progress (progress\n"
                         L"lines even when stderr is not a console) and '--' (only files follow).\n"
                         L"'kelrm <command> --help' describes one command; 'kelrm --version' the tool.\n"
                         L"Exit codes: 0 done, 1 problems found or differences (coverage, diff, import),\n"
                         L"2 error.\n";

struct Command
{
    const wchar_t* name;
    int (*run)(const KelRmArgs&);
};

// Names are compared exactly, case included. A row here makes a command reachable; kUsage is
// separate text and is not built from this table.
const Command kCommands[] = {
    {L"strings", KelRmStringsCommand},
    {L"resolve", KelRmResolveCommand},
    {L"coverage", KelRmCoverageCommand},
    {L"pseudo", KelRmPseudoCommand},
    {L"export", KelRmExportCommand},
    {L"import", KelRmImportCommand},
    {L"diff", KelRmDiffCommand},
    {L"layout", KelRmLayoutCommand},
    {L"preview", KelRmPreviewCommand},
    {L"report", KelRmReportCommand},
};

// An answer cut short (a full disk, a closed pipe) is no answer: exit 2.
int Finish(const std::wstring& command, int rc)
{
    // The stream may still hold text, so a failed write can show up as late as this flush; testing
    // Failed() before it could miss one.
    KelRmOut().Flush();
    if (KelRmOut().Failed()) {
        KelRmStream& err = KelRmErr();
        err << L"kelrm";
        if (!command.empty())
            err << L" " << command;
        err << L": standard output: " << KelRmSystemMessage(KelRmOut().Error(), L"standard output") << L"\n";
        err.Flush();
        // Replaces rc whatever the command returned, so a script cannot take truncated output for
        // a result of 0 or 1.
        return 2;
    }
    KelRmErr().Flush();
    return rc;
}

int Fail(const std::wstring& command, const KelRmToolError& error)
{
    // What the command printed before it threw goes out first, so that on a shared console the
    // error follows it.
    KelRmOut().Flush();
    KelRmStream& err = KelRmErr();
    err << L"kelrm";
    if (!command.empty())
        err << L" " << command;
    err << L": ";
    if (!error.file.empty())
        err << error.file << L": ";
    err << error.reason << L"\n";
    // Without a file the error may be about the arguments, so the help is named; otherwise the
    // message already carries the path to look at.
    if (error.file.empty() && !command.empty())
        err << L"see 'kelrm " << command << L" --help'\n";
    err.Flush();
    return 2;
}

}  // namespace

int KelRmMain(int argc, wchar_t** argv)
{
    KelRmArgs args;
    // With `kelrm diff a b` the command gets {a, b}: the program and command names are left out.
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    std::wstring name = argc > 1 ? argv[1] : L"";
    if (name == L"--version" || name == L"version") {
        KelRmOut() << L"kelrm " << KELRM_VERSION << L"\n";
        return Finish(L"", 0);
    }
    if (name.empty() || name == L"--help" || name == L"-h" || name == L"help" || name == L"/?") {
        if (name == L"help" && !args.empty()) {
            // `help diff` becomes `diff --help` and falls through to the table lookup. The name
            // has to be taken before assign overwrites args; further words are dropped.
            name = args[0];
            args.assign(1, L"--help");
        } else {
            // Calling the tool with no command is an error: the same text goes to standard error
            // with exit code 2, while a request for help prints it to standard output with 0.
            KelRmStream& out = name.empty() ? KelRmErr() : KelRmOut();
            out << kUsage;
            return Finish(L"", name.empty() ? 2 : 0);
        }
    }
    for (const Command& command : kCommands) {
        if (name != command.name)
            continue;
        try {
            return Finish(name, command.run(args));
        } catch (const KelRmToolError& error) {
            return Fail(name, error);
        } catch (const std::bad_alloc&) {
            // bad_alloc derives from std::exception, so its handler has to stand before the
            // general one.
            return Fail(name, KelRmToolError{L"", L"out of memory"});
        } catch (const std::exception& e) {
            return Fail(
                name,
                KelRmToolError{L"", L"internal error: " +
                                        std::wstring(e.what(), e.what() + std::char_traits<char>::length(e.what()))});
        }
    }
    // The command is passed as empty, so that Fail does not point to the help of a command that
    // does not exist.
    return Fail(L"", KelRmToolError{L"", L"unknown command '" + name + L"'; see 'kelrm --help'"});
}
