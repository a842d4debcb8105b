#include "database/NodeComment.h"

#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/LibText.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <QScopeGuard>
#include <algorithm>

namespace zq {

namespace {

const QString kCalcBlock = QStringLiteral("%blcalc");
const QString kComment = QStringLiteral("%comment");
const QString kStoredBreak = QStringLiteral("<CR><LF>");
const QString kBreak = QStringLiteral("\r\n");

// Blank means nothing but single-byte blanks and control characters; a full-width blank counts.
bool IsBlank(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

} // namespace

QString ReadNodeComment(const TTrObj &node)
{
    if (!node.TrXml)
        return {};
    const TXMLTag &doc = *node.TrXml;
    TXMLNode *calc = doc.FindNode(doc.FindRoot(), {kCalcBlock});
    if (!calc)
        return {};
    return ReplaceAllText(doc.ReadString(calc, kComment), kStoredBreak, kBreak);
}

bool StoreNodeComment(TDbZQ &db, TTrObj &node, const QString &text)
{
    TTblTRW table(&db);
    table.DeclareWork(db.WorkId());
    table.Open();
    const auto close = qScopeGuard([&] { table.Close(); });
    table.SelectIndex(0);
    if (!table.FindKey({node.TrNo}))
        return false;
    table.ReadRecord();
    table.Edit();
    // The row's blocks as stored, so that nothing but the comment changes.
    if (!node.TrXml)
        node.TrXml = std::make_unique<TXMLTag>();
    TXMLTag &doc = *node.TrXml;
    doc.SetTagText(table.GetString(trwTREESANSIKI));
    TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {kCalcBlock});
    const QString trimmed = TrimRightChars(text, QStringLiteral("\r\n"));
    // Blank lines alone are no comment either, so blankness is judged before the breaks are
    // written out.
    if (IsBlank(trimmed))
        doc.DeleteNode(calc, {kComment});
    else
        doc.WriteString(calc, ReplaceAllText(trimmed, kBreak, kStoredBreak), kComment);
    table.SetString(trwTREESANSIKI, doc.GetTagText());
    table.Post();
    return true;
}

} // namespace zq
