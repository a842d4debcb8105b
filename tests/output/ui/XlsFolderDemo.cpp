// The Excel folder with two books, its cell picker on a filled sheet and its link list, saved as
// pictures into the folder given (not a test):
//   demo_xls_folder <folder> [font size]
#include "DemoFolder.h"

#include "controls/ui/OLEContainerEx.h"
#include "database/DbAlias.h"
#include "database/DesignTables.h"
#include "database/MyDb.h"
#include "foundation/ZQRegistry.h"
#include "output/XlsFolderModel.h"
#include "output/XlsObject.h"
#include "output/ui/FrmLnkXlsCell.h"
#include "output/ui/FrmLnkXlsLst.h"
#include "output/ui/FrmXSlct.h"
#include "output/ui/FrmXlsFdr.h"

#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace zq;

namespace {

// A book with a few filled cells, written by openpyxl.
QByteArray SampleBook(const QString &path)
{
    // With -c, the path after the script is sys.argv[1]. If Python or openpyxl is not there, no
    // file is written and the result is an empty array, not an error.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
                                 "ws.title = '数量集計'\nws['A1'] = '工種'\nws['B1'] = '数量'\n"
                                 "ws['A2'] = '掘削'\nws['B2'] = 1250.5\nws['A3'] = '盛土'\n"
                                 "ws['B3'] = 830\nws['A4'] = '法面整形'\nws['B4'] = 412.25\n"
                                 "wb.create_sheet('単価')\nwb.save(sys.argv[1])\n"),
                  path});
    python.waitForFinished(60000);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Builds a small SQLite design in a temporary folder, saves an Excel folder into it, then opens
// each form on that data and grabs it.
int main(int argc, char **argv)
{
    // Points Qt's writable standard paths at test directories, so it has to come before anything
    // asks for one.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    ApplyBuiltInDefaults(GlobalSettings, {});
    zqtest::ApplyDemoFontSize(argc, argv);
    const QString suffix = zqtest::DemoFontSuffix(argc, argv);
    // Deletes itself on return. It is declared before the database object, which is therefore
    // destroyed first.
    QTemporaryDir work;
    TDbAlias alias;
    alias.Name = QStringLiteral("ZQDEMO_XLS");
    alias.Type = kDriverSQLite;
    alias.Path = work.path();
    alias.Database = QStringLiteral("demo.db");
    // Connect finds the database by this name, so the alias must be written before it.
    WriteDbAlias(alias);
    TMyDb db;
    db.Connect(alias.Name, QString(), QString(), QString(), false);
    TTblEXW table(&db);
    // The same design number is used for the save and for the form's Setup below.
    table.DeclareWork(QStringLiteral("0001"));
    table.CreateWork();

    const QByteArray book = SampleBook(work.filePath(QStringLiteral("sample.xlsx")));
    {
        // This folder object lives only until it is saved; the form loads its own copy from the
        // database.
        TXlsFolder folder;
        TXlsFolderEntry &a = folder.AddRow();
        a.Name = QStringLiteral("土工数量集計表");
        a.Memo = QStringLiteral("第１工区の掘削・盛土・法面整形の数量");
        a.FileName = QStringLiteral("土工数量.xlsx");
        a.Container->LoadFromStreamEx(ExcelObjectStream(book, a.FileName), 1);
        // The links match the sample book: B2 of its first sheet holds 1250.5 and B3 holds 830.
        a.Links.AddLink(5, QStringLiteral("掘削量"), nullptr, QStringLiteral("1250.5"),
                        QStringLiteral("数量集計"), QStringLiteral("$B$2"));
        a.Links.AddLink(5, QStringLiteral("盛土量"), nullptr, QStringLiteral("830"),
                        QStringLiteral("数量集計"), QStringLiteral("$B$3"));
        TXlsFolderEntry &b = folder.AddRow();
        b.Name = QStringLiteral("単価表");
        TXlsFolderEntry &c = folder.AddRow();
        // A row with a memo but no name, so the picture shows that case too.
        c.Memo = QStringLiteral("名称のない行");
        folder.Save(db, QStringLiteral("0001"));
    }
    // SaveGrab returns true on success, so each picture that fails adds one.
    int failures = 0;
    TFrmXlsFdr form;
    form.Setup(db, QStringLiteral("0001"), false);
    form.resize(900, 520);
    form.show();
    form.GotoEntry(0);
    failures += !zqtest::SaveGrab(form, dir, QStringLiteral("xls-folder%1.png").arg(suffix));

    // Opens the first row's workbook anew at each call. The link list is given the function
    // itself, the cell picker an opened book.
    auto source = [&] { return OpenObjectBook(form.ContainerOf(0)->Content(), QString()); };
    TFrmLnkXlsLst list(&form);
    list.Execute(source, &form.Folder().Rows[0]->Links, false);
    list.show();
    failures += !zqtest::SaveGrab(list, dir, QStringLiteral("xls-links%1.png").arg(suffix));

    // The picker gets a bare pointer, so this owner is declared before it and outlives it.
    auto picked = source();
    TFrmLnkXlsCell cell(&form);
    cell.Execute(picked.get(), &form.Folder().Rows[0]->Links, nullptr, false);
    cell.show();
    // Rows and columns count from 0: this is B4, the 412.25 that the variable name typed next
    // describes.
    cell.Cells->setCurrentCell(3, 1);
    cell.XlsVariable->setText(QStringLiteral("法面整形量"));
    failures += !zqtest::SaveGrab(cell, dir, QStringLiteral("xls-picker%1.png").arg(suffix));
    // A2 holds text, unlike the number cell before.
    cell.Cells->setCurrentCell(1, 0);
    failures += !zqtest::SaveGrab(cell, dir, QStringLiteral("xls-picker-text%1.png").arg(suffix));

    TFrmXSlct books(&form);
    // This list is given by hand, not read from the folder, so that the second entry can show the
    // message for missing Excel.
    books.Setup({{1, QStringLiteral("土工数量集計表"), QStringLiteral("第１工区の数量"), QString()},
                 {2, QStringLiteral("単価表"), QString(),
                  QStringLiteral("※Excelが組み込まれていません。")}});
    books.show();
    failures += !zqtest::SaveGrab(books, dir, QStringLiteral("xls-books%1.png").arg(suffix));
    // Otherwise an alias would remain for a folder that is deleted on return.
    RemoveDbAlias(alias.Name);
    // The exit code is the number of pictures not saved; 0 means all were.
    return failures;
}
