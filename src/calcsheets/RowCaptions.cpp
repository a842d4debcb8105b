/*
 * Builds the Japanese labels of a row object from its kind and, for an embedded sheet, from the
 * sheet's record and variable links. The frame and grid captions are chosen by kind and share the
 * wording for a free form's link. The content label depends on the sheet's layout and pads names
 * by CP932 bytes to line up its columns.
 */
#include "calcsheets/RowCaptions.h"

#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "foundation/Cp932.h"
#include "foundation/SheetKinds.h"

#include <algorithm>

namespace zq::calcsheets {

namespace {

// "(段落)", "(接続)" or "(接続印刷なし)" of a free form.
QString FreeFormLink(TCalcItem &c)
{
    if (!c.IsFolderFreeForm())
        return QStringLiteral("(段落)");
    // A folder free form without a sheet row counts as not printed; the count is tested first so
    // that the flag is read only from an existing row.
    const bool printed = c.SheetRow.Count() > 0 && c.SheetRow.GetFlag(slfFreeFormPrint) == 1;
    return printed ? QStringLiteral("(接続)") : QStringLiteral("(接続印刷なし)");
}

} // namespace

QString RowFrameCaption(const TObjItem &object)
{
    switch (object.Kind) {
    case rkSketch:
        return QStringLiteral("参考図");
    case rkSheet: {
        // Without a sheet record there is neither a layout nor a name to show, so the general word
        // stands alone.
        if (!object.Calc)
            return QStringLiteral("計算書");
        TCalcItem &c = *object.Calc;
        const QString head = c.IsFreeForm() ? QStringLiteral("フリーフォーム") + FreeFormLink(c)
                                            : SheetCaption(c.Sheet.LsTyp, &c.Sheet);
        return head + QStringLiteral(" － ") + c.Sheet.LsNam;
    }
    case rkDrawingA3:
        return QStringLiteral("詳細図(A3版)");
    case rkDrawingA4:
        return QStringLiteral("詳細図(A4版)");
    case rkDrawingPart:
        return QStringLiteral("参照図(部分)");
    case rkPageBreak:
        return QStringLiteral("改ページ");
    default:
        return QStringLiteral("(不明)");
    }
}

// Sketches and page breaks fall to the default and give an empty text, though the frame has
// captions for both.
QString RowGridCaption(int kind, const TObjItem *object)
{
    switch (kind) {
    case rkFormula:
        return QStringLiteral("算　式");
    case rkSheet:
        if (object && object->Calc && object->Calc->IsFreeForm())
            return QStringLiteral("フリーフォーム\r\n") + FreeFormLink(*object->Calc);
        return QStringLiteral("計算書");
    case rkDrawingA3:
        return QStringLiteral("詳細図\r\n(A3版)");
    case rkDrawingA4:
        return QStringLiteral("詳細図\r\n(A4版)");
    case rkDrawingPart:
        return QStringLiteral("参照図\r\n(部分)");
    default:
        return {};
    }
}

namespace {

// Pads by CP932 bytes, not characters: a name of two full-width letters takes 4 bytes and gets 6
// blanks to reach 10. A longer text is returned whole, not cut.
QString PadBytes(const QString &text, int bytes)
{
    return text + QString(std::max<qsizetype>(0, bytes - Cp932Length(text)), u' ');
}

QString TrimAllBlanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && (text.at(b) == u' ' || text.at(b) == u'\u3000'))
        ++b;
    while (e > b && (text.at(e - 1) == u' ' || text.at(e - 1) == u'\u3000'))
        --e;
    return text.mid(b, e - b);
}

} // namespace

TRowContent RowContentCaption(const TObjItem &object)
{
    if (object.Kind != rkSheet || !object.Calc)
        return {};
    const TCalcItem &c = *object.Calc;
    const bool marked = (c.Sheet.LsMrk & 4) != 0;
    const QString lineBreak = QStringLiteral("\n");
    if (c.IsFreeForm()) {
        // Only a folder free form counts an empty name as a lost link; one of the other type goes
        // on to list its variables.
        if (c.IsFolderFreeForm() && c.Sheet.LsNam.isEmpty())
            return {QStringLiteral(" 接続が切れています"), true};
        static const QString numbers[] = {QStringLiteral("１"), QStringLiteral("２"),
                                          QStringLiteral("３")};
        QStringList parts;
        // Takes the first three links in list order, whatever their kinds; further links are not
        // shown.
        for (int i = 0; i < std::min(3, c.Links.Count()); ++i)
            parts << QStringLiteral("[変数%1]").arg(numbers[i]) +
                         PadBytes(c.Links.GetItem(i)->Name, 10);
        return {u' ' + parts.join(u' '), false};
    }
    if (SheetKindBase(c.Sheet.LsTyp) == skGenericCalc) {
        QString names;
        for (int i = 0; i < c.Links.Count(); ++i) {
            const TLnkCellObj &link = *c.Links.GetItem(i);
            if (link.Kind >= 1 && link.Kind <= 4)
                names += TrimAllBlanks(link.Name) + QStringLiteral("  ");
        }
        // The line break stands in only when no link has a kind from 1 to 4. Names "A" and "B"
        // give "[変数名]A  B", the blanks after the last name being trimmed; a single blank name
        // leaves the bare caption.
        const QString text =
            names.isEmpty() ? lineBreak : TrimAllBlanks(QStringLiteral("[変数名]") + names);
        return {u' ' + text, marked};
    }
    QString abcd[4];
    // Link kinds 1 to 4 land in slots 0 to 3; a kind that has no link leaves its slot empty.
    for (int kind = 1; kind <= 4; ++kind)
        if (const TLnkCellObj *link = c.Links.FindLink(uint8_t(kind), QString()))
            abcd[kind - 1] = link->Name;
    // An empty slot still gives its caption and ten blanks, so the captions after it keep their
    // columns.
    const auto field = [&](const char *caption, int i) -> QString {
        return QString::fromUtf8(caption) + PadBytes(abcd[i], 10);
    };
    QString text;
    switch (SheetKindVariant(c.Sheet.LsTyp)) {
    case 0x500:
    case 0x600:
    case 0x900:
        text = field("[変数左]", 0) + u' ' + field("[変数右]", 1);
        break;
    case 0x700:
    case 0x800:
        text = field("[変数左]", 0) + u' ' + field("[変数中]", 1) + u' ' + field("[変数右]", 2);
        break;
    case 0xA00:
        text = field("[変数１]", 0) + u' ' + field("[変数２]", 1) + u' ' + field("[変数３]", 2) +
               u' ' + field("[変数４]", 3);
        break;
    default:
        // Only this single-name layout drops its caption when the name is blank; the layouts above
        // show theirs regardless.
        text = abcd[0].trimmed().isEmpty() ? lineBreak : field("[変数名]", 0);
    }
    return {u' ' + text, marked};
}

} // namespace zq::calcsheets
