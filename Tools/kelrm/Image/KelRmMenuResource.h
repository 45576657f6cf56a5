// The binary form of a menu template, both kinds: the classic MENU (a WORD
// of flags per item, MF_POPUP items followed by their level, MF_END on the
// last item of each level) and MENUEX (type, state, id and a WORD of
// resource flags per item, DWORD-aligned, a help id before each submenu).
// Every field is kept, so that building a parsed menu gives back its bytes.
#pragma once

#include "Image/KelRmResourceBytes.h"

#include <string>
#include <vector>

struct KelRmMenuItem
{
    // Classic: the item's flags (MF_GRAYED, MF_CHECKED, MF_POPUP, ...) but
    // MF_END, which the builder sets from the item's place. Extended: MFT_*.
    DWORD type = 0;
    DWORD state = 0;   // extended only: MFS_*
    DWORD id = 0;      // classic popups have none
    DWORD helpId = 0;  // extended popups only
    bool popup = false;
    std::wstring text;  // the accelerator part after '\t' included
    std::vector<KelRmMenuItem> children;

    bool IsSeparator(bool extended) const;
};

struct KelRmMenu
{
    bool extended = false;
    WORD version = 0;
    // Classic: cbHeaderSize and the bytes it counts; extended: the offset of
    // the first item from the end of this field and the bytes it skips.
    WORD headerSize = 0;
    KelRmBytes headerExtra;
    DWORD helpId = 0;  // extended only
    std::vector<KelRmMenuItem> items;
    KelRmBytes tail;  // whatever follows the last item, kept as it was
};

// Throws KelRmToolError{"", reason with offset} on data that is not a whole
// menu: an item cut off, a level without its last item, nesting deeper
// than any loader accepts.
KelRmMenu KelRmParseMenu(const void* data, size_t size);
KelRmBytes KelRmBuildMenu(const KelRmMenu& menu);

// The mirrored form: every item ordered right to left (MFT_RIGHTORDER,
// which the classic flags carry as MF_RIGHTORDER).
void KelRmMirrorMenu(KelRmMenu& menu);
