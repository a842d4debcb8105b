/*
 * Reads the manual's topic index and finds an entry by binary search. The calls go Load, Prepare,
 * Find: Load keeps file order, and Find needs the order by id that Prepare makes.
 */
#include "PDFManual.h"

#include "foundation/XMLTag.h"

#include <QFileInfo>
#include <algorithm>

namespace zq {

void TPDFManual::Load(const QString &indexFile)
{
    m_items.clear();
    const QFileInfo fi(indexFile);
    if (!fi.isFile())
        return;
    m_folder = fi.absolutePath() + u'/';
    TXMLTag xml;
    xml.LoadFromFile(indexFile);
    TXMLNode *root = xml.FindRoot();
    for (TXMLNode *n = root ? root->FirstChildElement(QStringLiteral("pdf")) : nullptr; n;
         n = n->NextSibling()) {
        // NextSibling can also reach text or other elements, so each node is checked again.
        if (!n->IsElement() || n->Name() != u"pdf")
            continue;
        m_items.push_back({xml.ReadAttrString(n, QStringLiteral("id")),
                           xml.ReadString(n, QStringLiteral("filename")),
                           xml.ReadInteger(n, QStringLiteral("pageno"), 1),
                           xml.ReadString(n, QStringLiteral("description"))});
    }
}

void TPDFManual::Prepare()
{
    std::erase_if(m_items, [](const TPDFItem &item) {
        return item.Id.trimmed().isEmpty() || item.FileName.trimmed().isEmpty();
    });
    // A stable sort keeps equal ids in file order, so Find answers the first of them.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TPDFItem &a, const TPDFItem &b) { return a.Id < b.Id; });
}

const TPDFItem *TPDFManual::Find(const QString &id) const
{
    auto it =
        std::lower_bound(m_items.begin(), m_items.end(), id,
                         [](const TPDFItem &item, const QString &key) { return item.Id < key; });
    // lower_bound may stop at the next greater id, hence the comparison.
    return it != m_items.end() && it->Id == id ? &*it : nullptr;
}

} // namespace zq
