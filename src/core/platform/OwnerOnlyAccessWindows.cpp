#include "core/platform/OwnerOnlyAccess.h"
#include "core/platform/WindowsUser.h"

#ifdef Q_OS_WIN

#include <QDir>

#include <memory>

#include <windows.h>
#include <aclapi.h>

namespace OwnerOnlyAccess {

namespace {

QString systemMessage(DWORD code)
{
    return QStringLiteral("system error %1").arg(code);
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
    EXPLICIT_ACCESSW access {};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = kind == Kind::Folder ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(WindowsUser::sidOf(user));
    PACL acl = nullptr;
    DWORD rc = SetEntriesInAclW(1, &access, nullptr, &acl);
    if (rc == ERROR_SUCCESS) {
        // Protected: nothing is inherited from the folders above, whoever may read those.
        std::wstring native = QDir::toNativeSeparators(path).toStdWString();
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
    std::wstring native = QDir::toNativeSeparators(path).toStdWString();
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

} // namespace OwnerOnlyAccess

#endif
