#pragma once
// Installation identity: the program's system identifier and the registry key under which
// every per-user setting lives.
#include <QString>

namespace zq {

// The program file's name without folder and extension, in upper case.
QString GetSystemID();
// "Software\VorelSystem\" + the registry key name of the resource file when it is not blank
// (kept in the identity section of GlobalSettings), else + GetSystemID().
QString GetRegistryKey();

} // namespace zq
