// Pictures of the sheet editor's base form with its property window, the property grid, the
// version dialog and the size dialog, at the normal and a larger font, saved into the folder
// given (under a real X server) for a person to look at.
#include "DemoFolder.h"
#include "GuiWait.h"
#include "controls/ui/FrmVersion.h"
#include "controls/ui/PropGrid.h"
#include "controls/ui/VCLPanel.h"
#include "foundation/SettingsStorage.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/DesignTool.h"
#include "sheetgrid/ui/FrmColorPalette.h"
#include "sheetgrid/ui/FrmCopyWizG.h"
#include "sheetgrid/ui/FrmCopyWizU.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "sheetgrid/ui/FrmLinePalette.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>

using namespace zq;

namespace {

// Fills a quantity sheet editor with sample data and drives it and its dialogs through a fixed
// series of states, writing a PNG at each stop. The program makes two passes, each with a newly
// built editor, and the second runs under a larger application font. Within a pass the order
// matters: every grab shows the mode, tab, cursor and scroll position left by the calls before it,
// and the colour and line dialogs take their colours from the editor's work grid. A missing folder
// ends the program with 2, the first picture that cannot be saved ends it with 1, and a full run
// returns 0.
class TFrmDemoSheet : public TFrmDesign
{
public:
    TFrmDemoSheet()
        : TFrmDesign(nullptr)
    {
    }
    // Call this once per editor, before it is shown. Texts, head record and head fields all go in
    // before UpdateGrids and LoadData, which work on the finished sheet.
    void Build()
    {
        Setup(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        DesignBook->Clear();
        DesignBook->NewSheet(QStringLiteral("数量計算書"), 1, 6, 20, 0, 1, 0, 0);
        TSheet *work = WorkGrid()->Sheet();
        const char *captions[] = {"測点", "名称", "規格", "数量", "単位", "摘要"};
        // Sheet columns count from 1 and the array from 0, so column 1 takes captions[0] and
        // column 6 takes captions[5]. The bound must match the 6 columns passed to NewSheet and
        // the length of the array.
        for (int c = 1; c <= 6; ++c)
            work->SetEntryText(c, 1, QString::fromUtf8(captions[c - 1]), true);
        work->GetColMethod(2)->SetListSize(0, 16);
        work->SetEntryText(2, 2, QStringLiteral("護岸工（ブロック積）"), true);
        work->SetEntryText(4, 2, QStringLiteral("125.5"), true);
        // Every head row: the nine of the head record and the three below the unit row.
        static TSheetHead head;
        for (THeadItem item :
             {hiKoji, hiJigo, hiKubn, hiKosy, hiSyub, hiSaib, hiKika, hiMsyo, hiTani})
            head.Items[item] = 1;
        // The sheet keeps only the address, so the record is static: main shows and grabs the
        // editor after Build has returned. Both passes share this one record, and the second
        // merely writes the same ones into it again.
        work->HeadRecord = &head;
        HeadValues[hiKoji]->setText(QStringLiteral("令和6年度 ○○川護岸改修工事"));
        HeadValues[hiJigo]->setText(QStringLiteral("河川改修事業"));
        HeadValues[hiKubn]->setText(QStringLiteral("新設"));
        HeadValues[hiKosy]->setText(QStringLiteral("護岸工"));
        HeadValues[hiSyub]->setText(QStringLiteral("ブロック積工"));
        HeadValues[hiSaib]->setText(QStringLiteral("間知ブロック積（練積）"));
        HeadValues[hiKika]->setText(QStringLiteral("控長 350mm　胴込コンクリート 18-8-40"));
        HeadValues[hiMsyo]->setText(QStringLiteral("コンクリートブロック積"));
        CmbTani->setEditText(QStringLiteral("m2"));
        EdtCyosSury->setText(QStringLiteral("1,250.5"));
        EdtCyosTaniSury->setText(QStringLiteral("100"));
        CmbCyosTani->setEditText(QStringLiteral("m2"));
        EdtSktn->setText(QStringLiteral("No.12+5.50～No.18"));
        EdtSury->setText(QStringLiteral("325.8"));
        // These three rows have no entry in the head record, so they are switched on directly.
        for (QWidget *row : {PnlHeadCyos, PnlSktn, PnlHeadSury})
            row->show();
        DesignBook->UpdateGrids(7);
        LoadData();
        setWindowTitle(QStringLiteral("数量計算書 - 護岸工"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Must come before any widget or font call, because Qt needs the application object for both.
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    // Code 2 keeps a missing folder apart from code 1, a picture that failed.
    if (dir.isEmpty())
        return 2;
    LoadStartupSettings();
    // Assigned after the startup settings are loaded, so these fixed sample values stand over
    // whatever the load put there.
    GlobalSettings.ProductName = QStringLiteral("土木積算システム");
    GlobalSettings.ProductVersion = QStringLiteral("3.2.1");
    GlobalSettings.DBVersionText = QStringLiteral("2024.01");
    GlobalSettings.DBVersionDate = QStringLiteral("20240315");
    GlobalSettings.VersionNotice = QStringLiteral("Copyright (C) 2024 サンプル株式会社");
    // The suffix ends up in each file name, giving for example frm-design.png and then
    // frm-design-large.png, so the second pass does not overwrite the first.
    for (const char *suffix : {"", "-large"}) {
        // An empty suffix starts with the terminating zero, so only the second pass gets here. The
        // font is set before the editor is constructed and is never put back, which is why the
        // large pass has to be the last.
        if (*suffix) {
            QFont f = QApplication::font();
            f.setPointSize(16);
            QApplication::setFont(f);
        }
        const QString s = QLatin1String(suffix);
        TFrmDemoSheet editor;
        editor.Build();
        editor.resize(1366, 738);
        editor.show();
        editor.SetDesignMode(true);
        editor.PanelProperty->show();
        editor.PnlLeft->show();
        // Gives the pictures the look of an edited sheet; the mark is cleared again at the end of
        // the pass.
        editor.SetModified(true);
        if (!zqtest::SaveGrab(editor, dir, QStringLiteral("frm-design%1.png").arg(s)))
            return 1;
        editor.SetDesignMode(false);
        if (!zqtest::SaveGrab(editor, dir, QStringLiteral("frm-design-run%1.png").arg(s)))
            return 1;
        // Each menu as the user opens it (run mode).
        for (QMenu *menu :
             {editor.MIFile, editor.MIEdit, editor.MIShow, editor.MIHelp, editor.PopupMenu}) {
            // popup() returns at once, unlike exec(), so the loop itself can grab the menu and
            // hide it before the next one opens. It expects global coordinates, hence the mapping
            // from the editor.
            menu->popup(editor.mapToGlobal(QPoint(40, 60)));
            if (!zqtest::SaveGrab(*menu, dir,
                                  QStringLiteral("menu-%1%2.png").arg(menu->objectName(), s)))
                return 1;
            menu->hide();
        }
        // The menus were taken in run mode; the property pictures need design mode back.
        editor.SetDesignMode(true);
        editor.ShowPageProperty();
        editor.PageProperty->ExpandSection(-1);
        editor.PageControl->setCurrentIndex(0);
        editor.PageProperty->SelectRow(2);
        if (!zqtest::SaveGrab(*editor.PanelProperty, dir, QStringLiteral("prop-grid%1.png").arg(s)))
            return 1;
        TDesignGrid *work = editor.WorkGrid();
        // Column 4, row 2 is the quantity cell that Build filled with 125.5. Its attributes and
        // the cursor are set before ShowCellProperty, so the grid is filled from the changed cell.
        work->GetCellMethod(4, 2)->SetCellInt(0, 26);
        work->GetCellMethod(4, 2)->SetCellByte(2, 0);
        work->GotoCell(4, 2);
        editor.ShowCellProperty(work, 4, 2);
        editor.CellProperty->ExpandSection(-1);
        editor.PageControl->setCurrentIndex(1);
        if (!zqtest::SaveGrab(*editor.PanelProperty, dir, QStringLiteral("cell-grid%1.png").arg(s)))
            return 1;
        // Second picture of the same grid, scrolled to its end to show rows that did not fit in
        // the first.
        editor.CellProperty->verticalScrollBar()->setValue(
            editor.CellProperty->verticalScrollBar()->maximum());
        if (!zqtest::SaveGrab(*editor.PanelProperty, dir,
                              QStringLiteral("cell-grid-end%1.png").arg(s)))
            return 1;
        if (!zqtest::SaveGrab(editor, dir, QStringLiteral("frm-design-cell%1.png").arg(s)))
            return 1;
        // The edit tool bar, enlarged to look at its pictures.
        const QPixmap bar = editor.ToolBarEdit->grab();
        // Both sides grow threefold, so a bar of 400 by 30 pixels is saved as 1200 by 90. SaveGrab
        // takes a widget, so this pixmap is saved directly.
        if (!bar.scaled(bar.size() * 3)
                 .save(QDir(dir).filePath(QStringLiteral("edit-bar%1.png").arg(s))))
            return 1;
        TFrmColorPalette colors(&editor);
        // The dialog is shown without Execute, so its entries are copied by hand from the work
        // grid's palette.
        for (int i = 0; i < TColorPalette::Count; ++i) {
            colors.SetColor(i, TColor(work->GetColorPalette()->GetColor(i)));
            colors.SetName(i, work->GetColorPalette()->GetName(i));
        }
        colors.PnlDefaultCaption->setText(QStringLiteral("塗りつぶしなし"));
        colors.SetSelected(26);
        colors.show();
        if (!zqtest::SaveGrab(colors, dir, QStringLiteral("color-palette%1.png").arg(s)))
            return 1;
        TFrmLinePalette lines(&editor);
        lines.SetPalette(work->GetColorPalette());
        lines.SetShape(TLineBorders::ShapeCols | TLineBorders::ShapeRows);
        lines.Borders().SetOuter(-1, 8);
        lines.Borders().SetInner(10, 2);
        // Follows SetOuter, so the click acts on a top side that already has its outer line.
        lines.Borders().Click(TLineBorders::lbTop, -1, 9);
        lines.SetLineColorIndex(10);
        lines.show();
        if (!zqtest::SaveGrab(lines, dir, QStringLiteral("line-palette%1.png").arg(s)))
            return 1;

        TFrmVersion version;
        version.LoadInfo();
        // Set after LoadInfo, so the sample address is the one in the picture.
        version.URL_Click->SetURL(QStringLiteral("https://example.jp/support"));
        version.URL_Click->show();
        version.show();
        if (!zqtest::SaveGrab(version, dir, QStringLiteral("version%1.png").arg(s)))
            return 1;
        TFrmDesignTool tool;
        tool.Setup(true, 13.5L);
        tool.show();
        if (!zqtest::SaveGrab(tool, dir, QStringLiteral("design-tool%1.png").arg(s)))
            return 1;
        // items owns the objects while the other vectors only point at them. Growing items moves
        // the unique_ptrs, not the objects, so the pointers stay valid; being declared before the
        // dialog, the objects also outlive it.
        std::vector<std::unique_ptr<TTrObj>> items;
        std::vector<const TTrObj *> sources, destinations, result;
        // The size is tested after the push, so names 1 to 3 become sources and 4 to 6
        // destinations. Two names occur on both sides.
        for (const char *name : {"型枠（小型構造物）", "鉄筋工", "足場工", "型枠（小型構造物）",
                                 "コンクリート打設", "足場工"}) {
            items.push_back(NewTrObj(5));
            items.back()->TrNam = QString::fromUtf8(name);
            items.back()->TrISlt = 1;
            (items.size() <= 3 ? sources : destinations).push_back(items.back().get());
        }
        TFrmCopyWizG copy;
        copy.Setup(nullptr, sources, &result, destinations, nullptr);
        copy.show();
        if (!zqtest::SaveGrab(copy, dir, QStringLiteral("copy-wiz%1.png").arg(s)))
            return 1;
        copy.hide();
        // The copy-item choice of a standard drawing onto a unit-quantity sheet.
        std::vector<std::unique_ptr<TTrObj>> parts;
        std::vector<const TTrObj *> drawing, sheetItems;
        int order = 0;
        for (const char *name : {"略図", "生コンクリート", "異形棒鋼", "型枠", "略図",
                                 "基礎コンクリート", "鉄筋工", "型枠工", "足場工"}) {
            parts.push_back(NewTrObj(5));
            TTrObj &part = *parts.back();
            part.TrNam = QString::fromUtf8(name);
            part.TrKika = part.TrNam == QStringLiteral("生コンクリート")
                              ? QStringLiteral("18-8-40 BB")
                              : QString();
            part.TrISlt = 1;
            // The counter lives across iterations and restarts at each sketch heading. The nine
            // names get 0, 1, 2, 3 and then 0, 1, 2, 3, 4; the first four form the drawing and the
            // other five the sheet. An order of 0 also means level 0, everything else level 1.
            order = part.TrNam == QStringLiteral("略図") ? 0 : order + 1;
            part.TrLvl = qint16(order == 0 ? 0 : 1);
            part.TrPNo = 0;
            part.TrOrder = order;
            (parts.size() <= 4 ? drawing : sheetItems).push_back(&part);
        }
        TLsObj drawingHead, unitSheet;
        unitSheet.LsTyp = 0x491000;
        TCopyWizUResult chosen;
        TFrmCopyWizU wizard;
        wizard.Setup(drawingHead, drawing, unitSheet, sheetItems, &chosen);
        wizard.show();
        if (!zqtest::SaveGrab(wizard, dir, QStringLiteral("copy-wiz-u%1.png").arg(s)))
            return 1;
        // Takes back the modified mark set for the pictures before the editor is hidden and
        // destroyed.
        editor.SetModified(false);
        editor.hide();
    }
    return 0;
}
