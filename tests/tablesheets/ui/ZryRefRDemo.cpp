// Pictures of the unit-price search on the sample database: a word search, the classification
// boxes on the machine-cost page in cost mode with the contract price dates, and the
// miscellaneous costs, saved into the folder given for a person to look at; a second argument
// gives the font's point size. The program's own search is reached through the service the sheets
// call.
#include "BenchSampleDatabase.h"
#include "DemoFolder.h"
#include "PrintedMessages.h"

#include "calcsheets/ZryRefService.h"
#include "database/DesignTables.h"
#include "foundation/XMLTag.h"
#include "mainwindow/CostCalcMode.h"
#include "tablesheets/ui/FrmZryRefR.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using namespace zq;

namespace {

// Gives the open design two contract price dates.
void AddContractDates(TDbZQ &db)
{
    TTblATW atw(&db);
    atw.DeclareWork(db.WorkId());
    atw.Open();
    atw.First();
    atw.Edit();
    atw.SetSmallint(atw.IndexOfField(QStringLiteral("KOJIUPCOUNT")), 1);
    TXMLTag doc;
    if (const TXMLTag *stored = atw.GetXML(atwKojiSansiki))
        doc.CopyFrom(*stored);
    doc.WriteString(doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blktankakeiyaku")}),
                    QStringLiteral("20230401,20250401"), QStringLiteral("%atwmstymdlist"));
    atw.SetXML(atwKojiSansiki, &doc);
    atw.Post();
    atw.Close();
}

bool Pictures(TDbZQ &db, const QString &dir, const QString &suffix)
{
    {
        SetCostCalcMode(0);
        TFrmZryRefR form(db, db.WorkId());
        form.Setup(nullptr, false, nullptr, nullptr, nullptr);
        form.resize(760, 480);
        form.show();
        form.EdtZryName->setText(QStringLiteral("生コンクリート"));
        form.BtnZryFindClick();
        form.LstZryList->setCurrentItem(form.LstZryList->topLevelItem(0));
        if (!zqtest::SaveGrab(form, dir, QStringLiteral("zryref-words%1.png").arg(suffix)))
            return false;
        form.PageControl->setCurrentIndex(7);
        form.EdtZryName->setText(QStringLiteral("*"));
        form.BtnZryFindClick();
        if (!zqtest::SaveGrab(form, dir, QStringLiteral("zryref-syozappi%1.png").arg(suffix)))
            return false;
    }
    SetCostCalcMode(1);
    TFrmZryRefR form(db, db.WorkId());
    form.Setup(nullptr, false, nullptr, nullptr, nullptr);
    form.resize(760, 480);
    form.show();
    form.PageControl->setCurrentIndex(kZryRefMachineCostPage);
    form.rdoZryBunrui->setChecked(true);
    for (int box = 0; box < 3; ++box) {
        form.CmbZryBunrui[size_t(box)]->setCurrentIndex(box == 2 ? 1 : 0);
        form.CmbZryBunrui0Change(box);
    }
    return zqtest::SaveGrab(form, dir, QStringLiteral("zryref-classes%1.png").arg(suffix));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    zqtest::TPrintedMessages messages;
    SetMessageService(&messages);
    QTemporaryDir folder;
    TDbZQ db;
    zqbench::PrepareSampleDatabase(db, folder.path());
    AddContractDates(db);
    InstallZryRefR();

    // The service opens the modal window; it is closed as soon as it shows.
    calcsheets::TZryObj chosen;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *form = qobject_cast<TFrmZryRefR *>(QApplication::activeModalWidget()))
            form->reject();
    });
    closer.start();
    calcsheets::OpenZryRef({&db, &chosen, true, nullptr, nullptr, nullptr, nullptr});
    closer.stop();

    zqtest::ApplyDemoFontSize(argc, argv);
    const QString suffix = zqtest::DemoFontSuffix(argc, argv);
    return Pictures(db, dir, suffix) ? 0 : 1;
}
