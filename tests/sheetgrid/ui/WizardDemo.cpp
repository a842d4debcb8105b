// Pictures of the import wizard on the sample CSV and book and of the export wizard, saved into
// the folder given (under a real X server) for a person to look at. A second argument gives the
// application's font size in points.
#include "DemoFolder.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/FrmWizInp.h"
#include "sheetgrid/ui/FrmWizOut.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>

using namespace zq;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    if (argc > 2) {
        QFont font = app.font();
        font.setPointSize(QString::fromLocal8Bit(argv[2]).toInt());
        app.setFont(font);
    }
    const QString data = QStringLiteral(ZQ_SOURCE_DIR "/tests/sheetgrid/data/");
    GlobalSettings.ColorFontMemo = -1; // the built-in memo colour, as a new user has it

    TDesignGrid target;
    TSheet *s = target.Sheet();
    s->SetColCount(4);
    s->SetRowCount(3);
    s->SetFixedRows(1);
    const char *names[] = {"測点", "単距離", "幅員", "摘要"};
    const uint8_t types[] = {CellCode::DtStation, CellCode::DtDistance, CellCode::DtNumber,
                             CellCode::DtText};
    for (int c = 1; c <= 4; ++c) {
        s->GetColRecord(c, 1)->Name = QString::fromUtf8(names[c - 1]);
        s->GetColRecord(c, 1)->DefCell->DataType = types[c - 1];
        s->GetColRecord(c, 1)->DefCell->MemoInput = c == 3 ? 0 : 255;
        s->GetColRecord(c, 1)->DefCell->HAlign = c == 2 || c == 3 ? 2 : 0;
        s->SetEntryText(c, 1, QString::fromUtf8(names[c - 1]), true);
        s->SetEntryText(c, 2, QStringLiteral("1"), true);
    }

    TFrmWizInp in;
    TLsObj head;
    head.LsTyp = 0x441100;
    in.Setup(head, &target);
    in.LoadFile(data + QStringLiteral("wizard-import.csv"));
    in.show();
    in.DesignGrid->GotoCell(5, 1);
    if (!zqtest::SaveGrab(in, dir, QStringLiteral("wizard-import-csv.png")))
        return 1;
    in.LoadFile(data + QStringLiteral("wizard-book.xlsx"));
    in.CmbSheet->setCurrentIndex(1);
    in.LoadBookSheet(data + QStringLiteral("wizard-book.xlsx"), 1);
    in.DesignGrid->GotoCell(2, 1);
    if (!zqtest::SaveGrab(in, dir, QStringLiteral("wizard-import-book.png")))
        return 1;
    in.resize(in.minimumSize());
    if (!zqtest::SaveGrab(in, dir, QStringLiteral("wizard-import-small.png")))
        return 1;

    TFrmWizOut out;
    out.Setup(&target);
    out.LstSysFields->setCurrentRow(3);
    out.BtnInpClick();
    out.LstSysFields->setCurrentRow(0);
    out.BtnInpClick();
    out.show();
    if (!zqtest::SaveGrab(out, dir, QStringLiteral("wizard-export.png")))
        return 1;
    out.resize(out.minimumSize());
    if (!zqtest::SaveGrab(out, dir, QStringLiteral("wizard-export-small.png")))
        return 1;
    return 0;
}
