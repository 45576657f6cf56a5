#!/usr/bin/env python3
"""Rewrites the reference list of KelEveryDeclaration.cpp from the headers of
an installed package, after a public header changed:

    cmake --install build --prefix /tmp/kel-package
    Tests/Package/EveryDeclaration/list-declarations.py /tmp/kel-package

clang reads KelResMgr.h and every framework header as a client would and
dumps its syntax tree (about 500 MB of JSON, read whole: several GB of
memory); every public function, member and variable declared in an installed
header becomes one line of the list.
"""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

SCOPES = ("CXXRecordDecl", "NamespaceDecl", "LinkageSpecDecl", "ClassTemplateSpecializationDecl",
          "TranslationUnitDecl", "ClassTemplateDecl")
FUNCS = ("FunctionDecl", "CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl", "CXXConversionDecl", "VarDecl")


def dump(prefix):
    gcc = sorted(glob.glob("/usr/lib/gcc/x86_64-w64-mingw32/*-posix"))[-1]
    inc = os.path.join(prefix, "include")
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
        f.write("#include <KelResMgr.h>\n#include <KelResMgrVersion.h>\n")
        for h in sorted(glob.glob(os.path.join(inc, "KelFramework", "*.h"))):
            f.write("#include <%s>\n" % os.path.basename(h))
    cmd = ["clang++", "--target=x86_64-w64-windows-gnu", "-std=c++17", "-fsyntax-only",
           "-stdlib++-isystem", gcc + "/include/c++", "-stdlib++-isystem", gcc + "/include/c++/x86_64-w64-mingw32",
           "-I" + inc + "/KelResMgr", "-I" + inc + "/KelFramework", "-I" + inc + "/KelSystemTools",
           "-Xclang", "-ast-dump=json", f.name]
    out = subprocess.run(cmd, check=True, stdout=subprocess.PIPE).stdout
    os.unlink(f.name)
    return json.loads(out), inc + "/"


def declarations(ast, inst):
    cur = [None]
    out = []

    def upd(n):
        r = n.get("range") or {}
        for l in (n.get("loc") or {}, r.get("begin") or {}, r.get("end") or {}):
            for ll in (l, l.get("spellingLoc") or {}, l.get("expansionLoc") or {}):
                if ll.get("file"):
                    cur[0] = ll["file"]

    def upd_tree(n):
        upd(n)
        for c in n.get("inner", []) or []:
            upd_tree(c)

    def members(n, cls, in_template, ns):
        access = "public" if n.get("tagUsed") == "struct" else "private"
        for c in n.get("inner", []) or []:
            if c.get("kind") == "AccessSpecDecl":
                access = c.get("access")
                upd(c)
                continue
            walk(c, cls, in_template, access, ns)

    def walk(n, cls, in_template, access, ns=""):
        k = n.get("kind")
        upd(n)
        if k in FUNCS:
            f = cur[0]
            if f and f.startswith(inst) and not n.get("isImplicit") and not n.get("explicitlyDeleted"):
                name = n.get("name") if cls is not None else ns + n.get("name")
                out.append(dict(kind=k, cls=cls, name=name, access=access,
                                type=n["type"].get("desugaredQualType", n["type"]["qualType"]),
                                storage=n.get("storageClass"), file=f[len(inst):],
                                outofline="previousDecl" in n and cls is None and k != "FunctionDecl"))
            for c in n.get("inner", []) or []:
                upd_tree(c)
            return
        if k not in SCOPES:
            upd_tree(n)
            return
        name = n.get("name")
        if k == "ClassTemplateDecl":
            # Of the templates, the string every client uses: CString.
            for c in n.get("inner", []) or []:
                if c.get("kind") == "ClassTemplateSpecializationDecl" and name in ("CStringT", "CSimpleStringT"):
                    members(c, "CString" if name == "CStringT" else "CSimpleStringT<wchar_t>", True, ns)
                else:
                    upd_tree(c)
            return
        if k == "CXXRecordDecl":
            if n.get("completeDefinition") and name and not (cls is not None and in_template):
                members(n, ns + name if cls is None else cls + "::" + name, False, ns)
            return
        if k == "ClassTemplateSpecializationDecl":
            members(n, cls, True, ns)
            return
        if k == "NamespaceDecl":
            # Declarations in a named namespace are spelled with it.
            ns = ns + n.get("name", "") + "::"
        for c in n.get("inner", []) or []:
            walk(c, cls, in_template, access, ns)

    walk(ast, None, False, "public")
    return out


def split_function(t):
    # "R (P, Q) quals": no return type here holds parentheses.
    i = t.index("(")
    depth = 0
    for j in range(i, len(t)):
        depth += {"(": 1, ")": -1}.get(t[j], 0)
        if depth == 0:
            break
    params, part, depth = [], "", 0
    for ch in t[i + 1:j]:
        depth += {"<": 1, "(": 1, ">": -1, ")": -1}.get(ch, 0)
        if ch == "," and depth == 0:
            params.append(part.strip())
            part = ""
        else:
            part += ch
    if part.strip():
        params.append(part.strip())
    return t[:i].strip(), params, t[j + 1:].strip()


def spell(t):
    t = re.sub(r"\b(CSimpleStringT|CStringT)(<wchar_t>)?::Base\b", "CSimpleStringT<wchar_t>", t)
    t = re.sub(r"\b(CSimpleStringT|CStringT)(<wchar_t>)?::PCXSTR\b", "const wchar_t *", t)
    t = re.sub(r"\b(CSimpleStringT|CStringT)(<wchar_t>)?::PXSTR\b", "wchar_t *", t)
    t = re.sub(r"\b(CSimpleStringT|CStringT)(<wchar_t>)?::XCHAR\b", "wchar_t", t)
    return t.replace("CStringT<wchar_t>", "CString")


def references(decls):
    seen, blocks = set(), {}
    for x in decls:
        if x["access"] != "public" or x["outofline"]:
            continue
        c, n, k, t = x["cls"], x["name"], x["kind"], spell(x["type"])
        if (c, n, t) in seen:
            continue
        seen.add((c, n, t))
        scope = c + "::" if c else ""
        if k == "VarDecl":
            line = "Keep(&%s%s);" % (scope, n)
        else:
            ret, params, quals = split_function(t)
            q = " " + quals if quals else ""
            if k == "CXXConstructorDecl":
                args = ", ".join("Any<%s>()" % p for p in params if p != "...")
                line = "Construct<%s>(%s);" % (c, args)
            elif k == "CXXDestructorDecl":
                line = "Destroy<%s>();" % c
            elif c and x["storage"] != "static":
                line = "Keep(static_cast<%s (%s::*)(%s)%s>(&%s%s));" % (ret, c, ", ".join(params), q, scope, n)
            else:
                line = "Keep(static_cast<%s (*)(%s)%s>(&%s%s));" % (ret, ", ".join(params), q, scope, n)
        blocks.setdefault(x["file"], []).append(line)
    text = ""
    for f, lines in blocks.items():
        text += "    // %s\n" % f + "".join("    %s\n" % l for l in lines)
    return text


def main():
    ast, inst = dump(sys.argv[1])
    body = references(declarations(ast, inst))
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "KelEveryDeclaration.cpp")
    s = open(path).read()
    begin = "void ReferenceEveryDeclaration()\n{\n"
    a = s.index(begin) + len(begin)
    b = s.index("}\n\n}  // namespace")
    open(path, "w").write(s[:a] + body + s[b:])
    subprocess.run(["clang-format", "-i", path], check=True)


if __name__ == "__main__":
    main()
