// The general calculation sheet's print-out: its grid pages under their page head, before the
// common page and the 細別 items the formula sheet prints.
#include "calcsheets/ui/FrmCalG.h"

#include "calcsheets/CalNGridPrintOut.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/HeadCaption.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace zq::calcsheets {

// The returned entries hold plain pointers into m_subHeaders and Model.Common, so both must stay
// alive until printing ends. A second call rewrites the headers that an earlier list points at.
std::vector<TPrintObject> TFrmCalG::PrintObjects()
{
    // Headers are rebuilt for the whole range, whether or not their page is printed. Starting from
    // a blank TLsObj drops values left by an earlier call, and a sub without rows keeps that blank
    // header.
    for (int sub = cgsDivider; sub <= cgsQuantity; ++sub) {
        TLsObj &header = m_subHeaders[size_t(sub)];
        header = TLsObj();
        TMemSLW &row = Model.Subs[size_t(sub)].Row;
        if (row.Count() > 0) {
            row.SetRowIndex(0);
            ReadLsObjFields(row, header);
        }
        // Set after the read, so the sub's own kind wins over whatever the row supplied.
        header.LsTyp = CalGSubKind(sub);
        if (header.LsNam.trimmed().isEmpty())
            header.LsNam = SheetKindName(header.LsTyp, 0xFFFF00);
    }
    std::vector<TPrintObject> out;
    auto page = [&](int sub) {
        out.push_back({CalGSubKind(sub), &m_subHeaders[size_t(sub)], nullptr});
    };
    if (GlobalSettings.MTC_PrintHCvr_CGG && DividerSheet())
        page(cgsDivider);
    // Needs neither a variant nor a sheet, and is the one page added here that carries a third
    // member.
    if (Model.Common)
        out.push_back({skCommonCalcPage, &m_subHeaders[cgsCommon], Model.Common});
    if (Model.Variant() && StatementSheet())
        page(cgsStatement);
    if (Model.Variant() && QuantitySheet())
        page(cgsQuantity);
    // The qualified name runs the base version; an unqualified call would recurse into this
    // override.
    for (const TPrintObject &item : TFrmCalN::PrintObjects())
        out.push_back(item);
    return out;
}

bool TFrmCalG::WriteGridPage(const TPrintObject &object, TXlsBook &book, TAXType &entry,
                             TZQXlsCtrl &ctrl)
{
    // Every kind other than divider and statement ends up as ptTable.
    const int type = object.Kind == CalGSubKind(cgsDivider)     ? ptFront
                     : object.Kind == CalGSubKind(cgsStatement) ? ptStatement
                                                                : ptTable;
    // Without a sheet the method returns false before the book is touched.
    TSheet *sheet = PageSheet(type);
    if (!sheet)
        return false;
    // The divider prints the cells that fit its paper now, not when the grid's timer last ran.
    if (type == ptFront)
        ArrangeRowFrames();
    TCalNGridHead head;
    head.PageType = type;
    // Bit 2 of the item's flags decides; a sheet without a HeadRecord prints none of these items.
    auto printed = [sheet](THeadItem item) {
        return sheet->HeadRecord && (sheet->HeadRecord->Items[item] & 2) != 0;
    };
    auto text = [](const QLabel *label) { return label ? label->text() : QString(); };
    head.Syub = printed(hiSyub);
    head.SyubText = text(HeadValues[hiSyub]);
    // The grid pages show no 細別.
    head.Saib = printed(hiSaib);
    head.SaibCaption = HeadRowCaption(HeadRows[hiSaib]);
    head.Kika = printed(hiKika);
    head.KikaCaption = HeadRowCaption(HeadRows[hiKika]);
    head.KikaText = text(HeadValues[hiKika]);
    head.LevelCaption = QStringLiteral("ブロック");
    head.LevelText = text(LblBlokPnl);
    head.KubunText = text(LblSybtPnl);
    head.Tani = printed(hiTani);
    head.UnitCaption = HeadRowCaption(HeadRows[hiTani]);
    head.UnitText = text(LblTani);
    // Only the statement fills these fields. A quantity of "10" with the unit "m" gives "10m当り";
    // the quantity is trimmed here, but not in CyosQuantity.
    if (type == ptStatement) {
        const QString unit = CmbCyosTani->currentText();
        head.PerUnitText = EdtCyosTaniSury->text().trimmed() + unit + QStringLiteral("当り");
        head.CyosCaption = HeadRowCaption(PnlHeadCyos);
        head.CyosQuantity = EdtCyosSury->text();
        head.CyosUnit = unit;
        // The statement registers its quantity and basis; the 細別 pages read the basis.
        head.LinkMode = 1;
        head.SheetNo = FLsData.LsNo;
    }
    TCalNGridPrintOut out(head);
    // object.Header is dereferenced unchecked, so the entry must carry one, as those built by
    // page() do.
    out.Setup(*object.Header, &ctrl, sheet, sheet->FootSheet());
    out.OutputBook(book, entry);
    return true;
}

} // namespace zq::calcsheets
