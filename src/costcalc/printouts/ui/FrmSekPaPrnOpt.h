#pragma once
// The cost print dialogs "帳票印刷" of the cost build-up sheet: the eight forms of the
// public-works cost calculation (TFrmSekPaPrnOpt) and the rough construction cost table
// (TFrmSekPaPrnOptGS), the estimate forms of the track-work quotation (TFrmSekPaPrn), and the
// one entry that opens the dialog of a cost mode.
#include "costcalc/printouts/CostFormsPrint.h"
#include "costcalc/printouts/EstimateForms.h"
#include "costcalc/printouts/ui/FrmCostPrint.h"

namespace zq::printouts {

class TFrmSekPaPrnOpt : public TFrmCostPrint
{
    Q_OBJECT
public:
    explicit TFrmSekPaPrnOpt(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmSekPaPrnOpt() override;

    TCostFormsPrint &Model() { return static_cast<TCostFormsPrint &>(Frame()); }

    TRadioGroupBox *RgpPrnTypeTNK;
    TRadioGroupBox *RgpPrnOptTypeTRK;
    QCheckBox *ChkTypeTRK_Sp;

protected:
    std::vector<TOwnName> OwnNames() const override;
    void ReadChoices() override;
};

class TFrmSekPaPrnOptGS : public TFrmCostPrint
{
    Q_OBJECT
public:
    explicit TFrmSekPaPrnOptGS(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmSekPaPrnOptGS() override;

    TRoughCostPrint &Model() { return static_cast<TRoughCostPrint &>(Frame()); }

    TRadioGroupBox *RgpPrnOptGSTypeGSU;

protected:
    std::vector<TOwnName> OwnNames() const override;
    void ReadChoices() override;
};

// The estimate forms of the track-work quotation (見積書（鏡）, 見積内訳書, 単価表, 諸経費計算書).
class TFrmSekPaPrn : public TFrmCostPrint
{
    Q_OBJECT
public:
    explicit TFrmSekPaPrn(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmSekPaPrn() override;

    TEstimateFormsPrint &Model() { return static_cast<TEstimateFormsPrint &>(Frame()); }

    TRadioGroupBox *RgpPrnTypeTNK;

protected:
    std::vector<TOwnName> OwnNames() const override { return {}; }
    void ReadChoices() override;
};

// "帳票印刷...": the dialog of the sheet's cost mode, set up on the design's tree view and the
// sheet, shown over Owner; its modal result.
int OpenCostPrintDialog(TDbZQ &db, TVstDisp *view, costsheet::TSethubiSheet *sheet, int costMode,
                        QWidget *owner);

} // namespace zq::printouts
