// KelRegistryDeleteAccess: a writable key (created when missing, as for
// KelRegistryWriteAccess) from which values, subkeys and whole subkey trees
// can be deleted.
#pragma once

#include "KelRegistryWriteAccess.h"

class KelRegistryDeleteAccess : public KelRegistryWriteAccess
{
public:
    // Closed: no key.
    KelRegistryDeleteAccess();
    // Creates or opens hParent\strSubKey; see IsOpen for the outcome.
    KelRegistryDeleteAccess(HKEY hParent, const CString& strSubKey);
    ~KelRegistryDeleteAccess() override;

    // 1 when the value was deleted; 0 when it does not exist or the registry
    // refuses (a closed object reports "IsOpen()" first).
    BOOL DeleteValue(const CString& strName);
    // Deletes a subkey with its values; the registry refuses (0) while the
    // subkey has subkeys of its own.
    BOOL DeleteKey(const CString& strSubKey);

    // Deletes every value of this key, the default value included. All names
    // are collected first, then deleted in the order of enumeration; the
    // first failed deletion ends the operation with 0 (what was deleted
    // stays deleted).
    BOOL DeleteAllValues();
    // Deletes every subkey tree of this key, the same way.
    BOOL DeleteAllSubKeys();
    // Deletes strSubKey with everything below it, depth-first: a key is first
    // deleted directly and only emptied of its subkeys when the registry
    // refuses. 1 also when strSubKey did not exist; 0 when some key of the
    // tree cannot be deleted (what was deleted below it stays deleted).
    BOOL DeleteKeyTree(const CString& strSubKey);

private:
    enum class NameKind
    {
        Values,
        SubKeys
    };
    BOOL DeleteAll(NameKind kind);
};
