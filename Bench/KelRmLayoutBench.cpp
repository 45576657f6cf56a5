// kelrm's dialog layout: one dialog drawn in a running process, and layout
// and report of a module of 10 cultures with 20 dialogs each, against their
// budgets and against the same work on 10 dialogs each (linear in the number
// of dialogs: twice the dialogs, at most about twice the time).
#include "BenchTiming.h"

#include <Commands/KelRmCommands.h>
#include <Image/KelRmStringTable.h>
#include <Layout/KelRmDialogLayout.h>
#include <Layout/KelRmPicture.h>
#include <Text/KelRmToolText.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring TempFolder(const wchar_t* name)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Removes folder and everything in it.
void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

int main()
{
    // The commands' tables and summaries go nowhere; the figures go to the
    // C runtime's stdout, which keeps the handle it started with.
    SetStdHandle(STD_OUTPUT_HANDLE,
                 CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    SetStdHandle(STD_ERROR_HANDLE, GetStdHandle(STD_OUTPUT_HANDLE));
    const std::wstring bench = KelBench::ExeFolder() + L"\\layout-bench";

    {
        KelRmResourceImage image(bench + L"\\20\\de-DE\\LayoutBenchRes.dll");
        std::vector<KelRmNamedResource> dialogs = KelRmListDialogs(image.Handle());
        // The first dialog of a process pays for the classes and fonts once.
        KelRmPicture picture;
        KelRmLayOutDialog(image.Handle(), dialogs[0], &picture);
        std::vector<double> times;
        for (int round = 0; round < 3; ++round)
            for (const KelRmNamedResource& dialog : dialogs)
                times.push_back(KelBench::Seconds([&] {
                    KelRmLayOutDialog(image.Handle(), dialog, &picture);
                    KelRmEncodePng(picture);
                }));
        double median = KelBench::Median(times);
        std::printf("preview of one dialog (12 controls, measured, drawn, PNG): %.1f ms\n", median * 1000);
        KelBench::PrintAim("preview of one dialog / 100 ms", median / 0.100, 1.0);
    }

    struct Work
    {
        const char* name;
        int (*command)(const KelRmArgs&);
        bool report;
    };
    const Work works[] = {{"layout", KelRmLayoutCommand, false}, {"report", KelRmReportCommand, true}};
    const std::wstring out = TempFolder(L"kelrm-layout-bench");
    for (const Work& work : works) {
        // The two sizes in turn, best of three each: a busy moment slows one
        // round of each rather than one figure.
        double seconds[2] = {1e30, 1e30};
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 2; ++i) {
                std::wstring folder = bench + (i == 0 ? L"\\10" : L"\\20");
                KelRmArgs args = {L"--folder", folder, L"--base", L"LayoutBench", L"--quiet"};
                if (work.report)
                    args.insert(args.end(), {L"--out-dir", out + (i == 0 ? L"\\10" : L"\\20")});
                seconds[i] = std::min(seconds[i], KelBench::Seconds([&] {
                                          try {
                                              work.command(args);
                                          } catch (const KelRmToolError& error) {
                                              std::printf("%s failed: %ls\n", work.name, error.reason.c_str());
                                          }
                                      }));
            }
        }
        std::printf("%s of 10 cultures: %.2f s with 10 dialogs each, %.2f s with 20\n", work.name, seconds[0],
                    seconds[1]);
        std::string label = std::string(work.name) + " of 10 cultures x 20 dialogs / 60 s";
        KelBench::PrintAim(label.c_str(), seconds[1] / 60.0, 1.0);
        label = std::string(work.name) + " with 20 dialogs / with 10 (linear: 2)";
        KelBench::PrintAim(label.c_str(), seconds[1] / seconds[0], 2.3);
    }
    {
        // Pictures for translators: what --pictures adds to export of the 10
        // cultures' DLLs (200 dialogs drawn) against preview of the same DLLs,
        // the three in turn round by round; the pictures may cost what
        // preview costs.
        const wchar_t* cultures[] = {L"en-US", L"de-DE", L"fr-FR", L"es-ES", L"it-IT",
                                     L"nl-NL", L"pt-BR", L"pl-PL", L"sv-SE", L"fi-FI"};
        enum class Run
        {
            Export,
            Pictures,
            Preview
        };
        auto each = [&](Run run) {
            for (const wchar_t* culture : cultures) {
                const std::wstring dll = bench + L"\\20\\" + culture + L"\\LayoutBenchRes.dll";
                const std::wstring to = out + L"\\" + culture;
                try {
                    if (run == Run::Preview)
                        KelRmPreviewCommand({dll, L"--out-dir", to + L"-preview", L"--quiet"});
                    else if (run == Run::Pictures)
                        KelRmExportCommand({dll, L"--language", L"de-DE", L"--po", L"--out", to + L".po",
                                            L"--pictures", to + L"-pictures", L"--quiet"});
                    else
                        KelRmExportCommand({dll, L"--language", L"de-DE", L"--po", L"--out", to + L".po", L"--quiet"});
                } catch (const KelRmToolError& error) {
                    std::printf("export or preview failed: %ls\n", error.reason.c_str());
                }
            }
        };
        std::vector<double> ratios;
        double exportOnly = 1e30, pictures = 1e30, preview = 1e30;
        for (int round = 0; round < 4; ++round) {
            // Every other round the other way round: what runs first pays for warming the caches.
            double e = 0, p = 0, v = 0;
            if (round % 2 == 0) {
                e = KelBench::Seconds([&] { each(Run::Export); });
                p = KelBench::Seconds([&] { each(Run::Pictures); });
                v = KelBench::Seconds([&] { each(Run::Preview); });
            } else {
                v = KelBench::Seconds([&] { each(Run::Preview); });
                p = KelBench::Seconds([&] { each(Run::Pictures); });
                e = KelBench::Seconds([&] { each(Run::Export); });
            }
            ratios.push_back((p - e) / v);
            exportOnly = std::min(exportOnly, e);
            pictures = std::min(pictures, p);
            preview = std::min(preview, v);
        }
        const double ratio = KelBench::Median(ratios);
        std::printf("200 dialogs: export %.2f s, export --pictures %.2f s, preview %.2f s\n", exportOnly, pictures,
                    preview);
        // The same drawing as preview's, so the aim is preview's own time; under Wine on a
        // shared machine one run of either varies by a third from the next.
        KelBench::PrintAim("export's --pictures / preview of 200 dialogs", ratio, 1.0);
    }
    RemoveTree(out);
    // A missed aim is said by scripts/bench's last line, as for every benchmark.
    return 0;
}
