#pragma once
// The index of the PDF manual: topic ids with the file and page that explain them.
#include <QString>
#include <vector>

namespace zq {

struct TPDFItem
{
    QString Id;
    QString FileName; // relative to the index file's folder
    int PageNo = 1;   // 1-based
    QString Description;
};

class TPDFManual
{
public:
    // Reads the index (plain XML or the compressed container): root elements `pdf` with the
    // attribute `id` and the children `filename`, `pageno` and `description`. A missing file
    // leaves the index empty.
    void Load(const QString &indexFile);
    // Drops items with a blank id or file name and sorts by id.
    void Prepare();
    // The item of exactly that id, or nullptr.
    const TPDFItem *Find(const QString &id) const;
    // The folder of the index file, with a trailing "/".
    const QString &Folder() const { return m_folder; }
    int Count() const { return int(m_items.size()); }
    const TPDFItem &GetItem(int index) const { return m_items.at(size_t(index)); }
    void Clear() { m_items.clear(); }

private:
    std::vector<TPDFItem> m_items;
    QString m_folder;
};

} // namespace zq
