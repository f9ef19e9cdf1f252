#include "core/platform/OwnerOnlyAccess.h"
#include "core/platform/WindowsUser.h"

#ifdef Q_OS_WIN

#include <QDir>

#include <memory>
#include <string>

#include <windows.h>
#include <aclapi.h>

namespace OwnerOnlyAccess {

namespace {

QString systemMessage(DWORD code)
{
    return QStringLiteral("system error %1").arg(code);
}

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// An access list that grants `user` (a tokenUserOf() answer) full access and no one else any; a
// folder's is handed down to what is made inside it. The caller frees it with LocalFree.
DWORD ownerOnlyAcl(const QByteArray &user, Kind kind, PACL *acl)
{
    EXPLICIT_ACCESSW access {};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = kind == Kind::Folder ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(WindowsUser::sidOf(user));
    return SetEntriesInAclW(1, &access, nullptr, acl);
}

// The owner this process gives what it makes (TOKEN_OWNER): its user, or the Administrators group
// for an elevated administrator. Empty when it cannot be read.
QByteArray tokenOwner()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenOwner, nullptr, 0, &size);
    QByteArray owner(qsizetype(size), '\0');
    const bool read = size > 0 && GetTokenInformation(token, TokenOwner, owner.data(), size, &size);
    CloseHandle(token);
    return read ? owner : QByteArray();
}

bool isOwnedByThisUser(PSID owner, const QByteArray &user)
{
    if (EqualSid(owner, WindowsUser::sidOf(user)))
        return true;
    const QByteArray made = tokenOwner();
    return !made.isEmpty() && EqualSid(owner, reinterpret_cast<const TOKEN_OWNER *>(made.constData())->Owner);
}

} // namespace

bool restrict(const QString &path, Kind kind, QString *error)
{
    const QByteArray user = WindowsUser::tokenUserOf(GetCurrentProcess());
    if (user.isEmpty()) {
        if (error)
            *error = QStringLiteral("cannot make %1 private: the current user is unknown").arg(path);
        return false;
    }
    PACL acl = nullptr;
    DWORD rc = ownerOnlyAcl(user, kind, &acl);
    if (rc == ERROR_SUCCESS) {
        // Protected: nothing is inherited from the folders above, whoever may read those.
        std::wstring native = nativePath(path);
        rc = SetNamedSecurityInfoW(native.data(), SE_FILE_OBJECT,
                                   DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                   nullptr, acl, nullptr);
        LocalFree(acl);
    }
    if (rc != ERROR_SUCCESS) {
        if (error)
            *error = QStringLiteral("cannot make %1 private: %2").arg(path, systemMessage(rc));
        return false;
    }
    return true;
}

bool isRestricted(const QString &path, Kind)
{
    const QByteArray user = WindowsUser::tokenUserOf(GetCurrentProcess());
    if (user.isEmpty())
        return false;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring native = nativePath(path);
    if (GetNamedSecurityInfoW(native.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                              nullptr, &descriptor)
        != ERROR_SUCCESS)
        return false;
    std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!acl || !GetSecurityDescriptorControl(descriptor, &control, &revision) || !(control & SE_DACL_PROTECTED))
        return false;
    // Every entry must be an allowing one for the current user.
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void *entry = nullptr;
        if (!GetAce(acl, i, &entry))
            return false;
        auto *header = static_cast<ACE_HEADER *>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            return false;
        auto *allowed = static_cast<ACCESS_ALLOWED_ACE *>(entry);
        if (!EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), WindowsUser::sidOf(user)))
            return false;
    }
    return acl->AceCount > 0;
}

bool createFolder(const QString &path)
{
    const QByteArray user = WindowsUser::tokenUserOf(GetCurrentProcess());
    PACL acl = nullptr;
    if (user.isEmpty() || ownerOnlyAcl(user, Kind::Folder, &acl) != ERROR_SUCCESS)
        return false;
    std::unique_ptr<void, decltype(&LocalFree)> ownedAcl(acl, &LocalFree);
    // Protected from the first moment, like restrict() leaves it: nothing inherited from above.
    SECURITY_DESCRIPTOR descriptor {};
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)
        || !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE)
        || !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        return false;
    SECURITY_ATTRIBUTES attributes {};
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = &descriptor;
    attributes.bInheritHandle = FALSE;
    const std::wstring native = nativePath(path);
    return CreateDirectoryW(native.c_str(), &attributes) != 0;
}

bool isOwnPrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    std::wstring native = nativePath(path);
    // A junction or a symbolic link to a folder is a reparse point: it is not the folder itself.
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)
        || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    const QByteArray user = WindowsUser::tokenUserOf(GetCurrentProcess());
    if (user.isEmpty())
        return false;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(native.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor)
        != ERROR_SUCCESS)
        return false;
    std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    // Only this user may enter it, whoever else (an elevated administrator's group) is its owner.
    return owner && isOwnedByThisUser(owner, user) && isRestricted(path, Kind::Folder);
}

} // namespace OwnerOnlyAccess

#endif
