/*
 * Walks the dialogs or menus of a loaded resource image, has each laid out or drawn, and writes
 * the results as PNG files. Errors are sorted by their file field: one that names a file ends the
 * whole run, while one without a name raised during layout or menu drawing stays with that dialog
 * or menu. Output folders are made before the first resource is listed.
 */
#include "Layout/KelRmLayoutRun.h"

#include "Files/KelRmCultureFolders.h"
#include "Files/KelRmFiles.h"
#include "Layout/KelRmMenuPicture.h"
#include "Text/KelRmToolText.h"

void KelRmMakeFolders(const std::wstring& folder)
{
    if (folder.empty())
        return;
    DWORD attributes = GetFileAttributesW(KelRmLongPath(folder).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            throw KelRmToolError{folder, L"is a file, not a folder"};
        return;
    }
    // Parents come first: for C:\out\de the call makes C:\out, whose own parent is C:, and the
    // colon test stops the recursion there.
    size_t cut = folder.find_last_of(L"\\/");
    if (cut != std::wstring::npos && cut > 0 && folder[cut - 1] != L':')
        KelRmMakeFolders(folder.substr(0, cut));
    // An existing folder counts as success, as when a trailing separator let the recursive call
    // create it already.
    if (!CreateDirectoryW(KelRmLongPath(folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw KelRmToolError{folder, KelRmSystemMessage(GetLastError(), folder)};
}

std::wstring KelRmDialogPictureName(const std::wstring& dialog, int scale)
{
    return L"dialog-" + KelRmFileNamePart(dialog) + (scale == 100 ? L"" : L"@" + std::to_wstring(scale)) + L".png";
}

std::vector<KelRmLaidOutDialog> KelRmLayOutDialogs(const KelRmResourceImage& image, const std::wstring& pictureFolder,
                                                   const std::wstring& onlyDialog, const KelRmLayoutOptions& options)
{
    std::vector<KelRmLaidOutDialog> results;
    if (!pictureFolder.empty())
        KelRmMakeFolders(pictureFolder);
    for (const KelRmNamedResource& dialog : KelRmListDialogs(image.Handle(), options.language)) {
        // A name that matches no dialog gives an empty result, not an error.
        if (!onlyDialog.empty() && !KelRmEqualNoCase(dialog.name, onlyDialog))
            continue;
        for (int scale : options.scales) {
            KelRmLaidOutDialog result;
            result.name = dialog.name;
            result.scale = scale;
            try {
                KelRmPicture picture;
                // Without a picture folder the null pointer means the dialog is measured but not
                // drawn.
                result.fit = KelRmLayOutDialog(image.Handle(), dialog, pictureFolder.empty() ? nullptr : &picture,
                                               scale, options.outline);
                if (!pictureFolder.empty()) {
                    result.picture = KelRmJoinPath(pictureFolder, KelRmDialogPictureName(dialog.name, scale));
                    KelRmWriteFileBytes(result.picture, KelRmEncodePng(picture));
                }
            } catch (const KelRmToolError& error) {
                // A picture that cannot be written is the command's failure;
                // a dialog that cannot be laid out is that dialog's finding.
                if (!error.file.empty())
                    throw;
                result.error = error.reason;
                // The path was set before encoding and writing, so it is cleared when encoding
                // fails and no PNG exists. The entry is still added, which keeps one per dialog
                // and scale.
                result.picture.clear();
            }
            results.push_back(std::move(result));
        }
    }
    return results;
}

std::vector<std::wstring> KelRmDrawMenus(const KelRmResourceImage& image, const std::wstring& pictureFolder,
                                         LANGID language)
{
    std::vector<std::wstring> files;
    KelRmMakeFolders(pictureFolder);
    for (const KelRmNamedResource& menu : KelRmListMenus(image.Handle(), language)) {
        KelRmPicture picture;
        try {
            picture = KelRmDrawMenu(KelRmReadMenuLines(menu));
        } catch (const KelRmToolError& error) {
            if (!error.file.empty())
                throw;
            // An unreadable menu is skipped and leaves no trace in the returned list.
            continue;
        }
        std::wstring file = KelRmJoinPath(pictureFolder, L"menu-" + KelRmFileNamePart(menu.name) + L".png");
        KelRmWriteFileBytes(file, KelRmEncodePng(picture));
        files.push_back(file);
    }
    return files;
}
