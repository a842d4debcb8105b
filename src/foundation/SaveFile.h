#pragma once
// Committing a file written through QSaveFile only when every byte reached the disk.
class QSaveFile;

namespace zq {

// Writes out the bytes still buffered, then renames the file over its target; false, with the
// file's error set and the target as it was, when the bytes could not all be written (a full
// disk). QSaveFile::commit alone renames a file whose buffered bytes never reached the disk.
bool CommitSaveFile(QSaveFile &file);

} // namespace zq
