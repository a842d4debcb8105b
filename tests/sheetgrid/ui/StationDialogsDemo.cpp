// Pictures of a sheet editor with station and distance columns (a distance that disagrees with
// its stations marked), the cell-link list and link dialogs and the station numbering dialog, at
// the normal and a larger font, saved into the folder given for a person to look at.
#include "DemoFolder.h"
#include "GuiWait.h"
#include "foundation/SettingsStorage.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "sheetgrid/ui/FrmLnkCell.h"
#include "sheetgrid/ui/FrmLnkLst.h"
#include "sheetgrid/ui/FrmSktnEdit.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTreeWidget>

using namespace zq;

namespace {

// An editor filled with sample stations, quantities and links. Build has to run before the window
// is shown and before any dialog is opened from it, since the dialogs work on its book and links.
class TFrmDemoStations : public TFrmDesign
{
public:
    TFrmDemoStations()
        : TFrmDesign(nullptr)
    {
    }
    void Build()
    {
        Setup(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        DesignBook->Clear();
        DesignBook->NewSheet(QStringLiteral("数量計算書"), 0, 5, 12, 0, 1, 0, 0);
        TSheet *work = WorkGrid()->Sheet();
        work->SetRowCount(12);
        const uint8_t types[] = {CellCode::DtStation, CellCode::DtDistance, CellCode::DtText,
                                 CellCode::DtNumber, CellCode::DtText};
        const char *captions[] = {"測点", "距離", "名称", "数量", "摘要"};
        // Columns count from 1 and the arrays from 0. The type goes on the column's default cell,
        // and the heading cell then gets a type of its own before its caption is entered.
        for (int c = 1; c <= 5; ++c) {
            work->GetColRecord(c, 1)->DefCell->DataType = types[c - 1];
            work->CellForWrite(c, 1)->DataType = CellCode::DtText; // the heading is text
            work->SetEntryText(c, 1, QString::fromUtf8(captions[c - 1]), true);
        }
        work->GetColMethod(1)->SetListSize(0, 12);
        work->GetColMethod(3)->SetListSize(0, 18);
        work->GetColMethod(3)->SetListStr(0, QStringLiteral("名称"));
        // Values for columns 1 to 4; column 5 stays empty. The second row puts No.1 at 20 from
        // No.0, and the 18 given for No.3～No.4 does not fit that step.
        const char *rows[][4] = {
            {"No.0", "", "護岸工（ブロック積）", "12.5"},
            {"No.1", "20", "護岸工（ブロック積）", "14.0"},
            {"No.1+5.5", "5.5", "護岸工（ブロック積）", "3.2"},
            {"No.2", "20", "擁壁工", "9.8"},
            {"No.3～No.4", "18", "擁壁工", "22.1"},
        };
        // Row 1 holds the captions, so the five records fill rows 2 to 6 of the 12.
        int r = 2;
        for (const auto &row : rows) {
            for (int c = 0; c < 4; ++c)
                work->SetCellValue(c + 1, r, true, false, QString::fromUtf8(row[c]), 0);
            ++r;
        }
        // The first link has a name and a cell, column 4 of row 2, which holds 12.5. The second
        // has neither, only a text.
        work->GetLnkCellList()->AddLink(5, QStringLiteral("護岸延長"), work->CellForWrite(4, 2),
                                        QString());
        work->GetLnkCellList()->AddLink(1, QString(), nullptr, QStringLiteral("14.0"));
        DesignBook->UpdateGrids(7);
        LoadData();
        setWindowTitle(QStringLiteral("数量計算書 - 護岸工"));
    }
};

} // namespace

// Returns 2 without a folder to save into, 1 as soon as a picture cannot be saved, and 0 when both
// rounds are done.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    LoadStartupSettings();
    // The normal size has to come first: the second round enlarges the font of the whole
    // application and nothing sets it back.
    for (const char *suffix : {"", "-large"}) {
        if (*suffix) {
            QFont f = QApplication::font();
            // A font of 10 points becomes one of 14.
            f.setPointSizeF(f.pointSizeF() * 1.4);
            QApplication::setFont(f);
        }
        const QString s = QLatin1String(suffix);
        TFrmDemoStations editor;
        editor.Build();
        editor.resize(1366, 740);
        editor.show();
        editor.WorkGrid()->GotoCell(4, 3);
        if (!zqtest::SaveGrab(editor, dir, QStringLiteral("station-editor%1.png").arg(s)))
            return 1;

        editor.ShowLinkList();
        // The list is found as a child of the editor, so ShowLinkList must have run before this.
        auto *list = editor.findChild<TFrmLnkLst *>();
        // Build added two links, so there is a first row to select for the edit button below.
        list->LnkCellView->topLevelItem(0)->setSelected(true);
        if (!zqtest::SaveGrab(*list, dir, QStringLiteral("link-list%1.png").arg(s)))
            return 1;
        list->BtnVarEdtClick();
        // Called directly, so the picture need not wait for the timer.
        editor.FLnkCell->LnkSensTimer();
        if (!zqtest::SaveGrab(*editor.FLnkCell, dir, QStringLiteral("link-cell%1.png").arg(s)))
            return 1;
        editor.FLnkCell->close();
        list->BtnCloseClick();

        // Both are declared before the dialog that receives their addresses, so they are destroyed
        // after it.
        TLnkCellList names;
        TLnkCellObj link;
        link.Name = QStringLiteral("幅員");
        TFrmLnkCell nameOnly(&editor);
        nameOnly.Setup(1, editor.DesignBook, &link, &names);
        nameOnly.show();
        if (!zqtest::SaveGrab(nameOnly, dir, QStringLiteral("link-cell-name%1.png").arg(s)))
            return 1;
        nameOnly.close();

        TRecSktnEdit rec;
        TFrmSktnEdit numbering(&editor);
        numbering.Setup(QStringLiteral("No."), editor.FLsData, &rec);
        // Filled in after Setup, so that the picture shows a range from 5 to 12.
        numbering.StartSktn->setText(QStringLiteral("5"));
        numbering.EndSktn->setText(QStringLiteral("12"));
        numbering.show();
        if (!zqtest::SaveGrab(numbering, dir, QStringLiteral("station-numbering%1.png").arg(s)))
            return 1;
        numbering.hide();
        // The sample is not to be kept, so the modified mark is cleared before the editor goes.
        editor.SetModified(false);
        editor.hide();
    }
    return 0;
}
