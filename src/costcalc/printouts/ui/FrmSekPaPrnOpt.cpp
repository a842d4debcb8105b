/*
 * Builds the three cost print dialogs and opens the one that fits a cost mode. Each constructor
 * hands its own model to the common dialog and adds radio groups as options; the common dialog
 * calls ReadChoices before a command, which copies the chosen positions into the model's job. The
 * Model casts are unchecked and rely on each constructor passing exactly the model type its class
 * names.
 */
#include "costcalc/printouts/ui/FrmSekPaPrnOpt.h"

#include "costcalc/costsheet/SBObj.h"
#include "foundation/ZQRegistry.h"

#include <QCheckBox>
#include <QLayout>

namespace zq::printouts {

TFrmSekPaPrnOpt::TFrmSekPaPrnOpt(TDbZQ &db, QWidget *owner)
    : TFrmCostPrint(std::make_unique<TCostFormsPrint>(db), QStringLiteral("FrmSekPaPrnOpt"), true,
                    owner)
    , RgpPrnTypeTNK(new TRadioGroupBox(QStringLiteral("単価表"),
                                       {QStringLiteral("全て"), QStringLiteral("１次のみ")}))
    , RgpPrnOptTypeTRK(new TRadioGroupBox(QStringLiteral("登録単価"),
                                          {QStringLiteral("全て"), QStringLiteral("使用のみ")}))
    , ChkTypeTRK_Sp(new QCheckBox(QStringLiteral("スペシャルを出力する")))
{
    // Placed inside the group box, so it is disabled together with the group during a job without
    // an AddOption call of its own.
    RgpPrnOptTypeTRK->layout()->addWidget(ChkTypeTRK_Sp);
    AddOption(RgpPrnTypeTNK);
    AddOption(RgpPrnOptTypeTRK);
}

TFrmSekPaPrnOpt::~TFrmSekPaPrnOpt() = default;

std::vector<TOwnName> TFrmSekPaPrnOpt::OwnNames() const
{
    return CostFormOwnNames(GlobalSettings);
}

void TFrmSekPaPrnOpt::ReadChoices()
{
    // The job receives positions, 0 for 全て and 1 for １次のみ, so reordering the radio items would
    // change what is printed.
    Model().Job.TableChoice = RgpPrnTypeTNK->ItemIndex();
    Model().Job.PriceChoice = RgpPrnOptTypeTRK->ItemIndex();
    Model().Job.SpecialPrices = ChkTypeTRK_Sp->isChecked();
}

TFrmSekPaPrnOptGS::TFrmSekPaPrnOptGS(TDbZQ &db, QWidget *owner)
    : TFrmCostPrint(std::make_unique<TRoughCostPrint>(db), QStringLiteral("FrmSekPaPrnOptGS"), true,
                    owner)
    , RgpPrnOptGSTypeGSU(new TRadioGroupBox(
          QStringLiteral("出力単位"),
          {QStringLiteral("細別毎"), QStringLiteral("種別毎"), QStringLiteral("工種毎")}))
{
    AddOption(RgpPrnOptGSTypeGSU);
}

TFrmSekPaPrnOptGS::~TFrmSekPaPrnOptGS() = default;

std::vector<TOwnName> TFrmSekPaPrnOptGS::OwnNames() const
{
    return {{GlobalSettings.GCSTCalcName, GlobalSettings.GCSTCalcNameBuf1}};
}

void TFrmSekPaPrnOptGS::ReadChoices()
{
    // Position 0 is 細別毎, 1 is 種別毎 and 2 is 工種毎; the order of the items is part of the meaning.
    Model().Job.RoughDepth = RgpPrnOptGSTypeGSU->ItemIndex();
}

TFrmSekPaPrn::TFrmSekPaPrn(TDbZQ &db, QWidget *owner)
    : TFrmCostPrint(std::make_unique<TEstimateFormsPrint>(db), QStringLiteral("FrmSekPaPrn"), false,
                    owner)
    , RgpPrnTypeTNK(new TRadioGroupBox(QStringLiteral("単価表"),
                                       {QStringLiteral("全て"), QStringLiteral("１次のみ")}))
{
    AddOption(RgpPrnTypeTNK);
}

TFrmSekPaPrn::~TFrmSekPaPrn() = default;

void TFrmSekPaPrn::ReadChoices()
{
    TEstimateFormsPrint &model = Model();
    // The estimate data is read only while the model reports no lists; otherwise the data it
    // already holds is used.
    if (!model.ListsExist())
        model.Estimate = ReadEstimateData(model.Db);
    model.Job.TableChoice = RgpPrnTypeTNK->ItemIndex();
    // The breakdown and the tables end their pages with the company's name.
    model.Job.FootText = model.Estimate.KaisyaName;
}

// Modes other than track work and rough cost fall through to the public-works dialog. Each dialog
// can live on the stack because Execute is modal, and the owner also serves as the widget it is
// centred on.
int OpenCostPrintDialog(TDbZQ &db, TVstDisp *view, costsheet::TSethubiSheet *sheet, int costMode,
                        QWidget *owner)
{
    if (costMode == costsheet::cmTrackWork) {
        TFrmSekPaPrn dialog(db, owner);
        dialog.Setup(view, sheet);
        return dialog.Execute(owner);
    }
    if (costMode == costsheet::cmRoughCost) {
        TFrmSekPaPrnOptGS dialog(db, owner);
        dialog.Setup(view, sheet);
        return dialog.Execute(owner);
    }
    TFrmSekPaPrnOpt dialog(db, owner);
    dialog.Setup(view, sheet);
    return dialog.Execute(owner);
}

} // namespace zq::printouts
