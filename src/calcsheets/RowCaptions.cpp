#include "calcsheets/RowCaptions.h"

#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"

namespace zq::calcsheets {

namespace {

// "(段落)", "(接続)" or "(接続印刷なし)" of a free form.
QString FreeFormLink(TCalcItem &c)
{
    if (!c.IsFolderFreeForm())
        return QStringLiteral("(段落)");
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

} // namespace zq::calcsheets
