#pragma once
// "計算条件の設定": the labour, material and productivity corrections of a tree branch or of
// selected unit-price items. TFrmSekPaJkn sets three plain values; TFrmSekPaJkn2 chooses a
// labour rule with its shift schedule and the item classes of the productivity correction.
// Both share the set-up, the read-only look, the placement and OK of one base.
#include "costcalc/SekPaJkn.h"
#include "mainwindow/ui/DialogParts.h"

#include <QIcon>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zq {

class TEditUpDown;
class TVstDisp;
class TVstNode;

class TFrmSekPaJknBase : public TEntryDialog
{
    Q_OBJECT
public:
    // The target is the branch of Node; with Items, those items of an open unit-price sheet
    // (LevelImage their level node's image).
    void Setup(TVstDisp &tree, TVstNode *node, std::vector<ISekPaItem *> items = {},
               const QIcon &levelImage = {});
    // The stored placement, else centred over Owner; modal. Accepted after OK.
    int ShowModalOver(QWidget *owner);
    TSekPaJkn &Model() { return m_model; }

    QWidget *PnlClient = nullptr;
    QWidget *PnlBtn = nullptr;
    QWidget *PnlRoumuHosei = nullptr;
    QWidget *PnlZairyoHosei = nullptr;
    QWidget *PnlBugakariHosei = nullptr;
    QCheckBox *ChkRoumuHosei = nullptr;
    QCheckBox *ChkZairyoHosei = nullptr;
    QCheckBox *ChkBugakariHosei = nullptr;

protected:
    TFrmSekPaJknBase(TSekPaJknKind kind, QWidget *owner);

    // A panel of the client area headed by its check box.
    QWidget *AddPanel(const QString &name, QCheckBox *&check, const QString &caption);
    // A right-aligned number field, -999 to 999.
    TEditUpDown *NumberField(const QString &name, const QString &format, Extended step);
    // An indented row of Panel: the label, the field and, unless empty, its unit.
    void AddFieldRow(QWidget *panel, QLabel *label, TEditUpDown *field, const QString &unit);
    // The field shows Value through its format, or nothing.
    static void ShowNumber(TEditUpDown *field, const std::optional<Extended> &value);
    static Extended NumberOf(const TEditUpDown *field);
    // A field whose value the targets do not share keeps the button face while disabled.
    void PaintMixed(TEditUpDown *field, bool mixed);

    virtual void ShowValues() = 0;
    virtual void RefreshEnabling() = 0;
    virtual TSekPaJknInput Input() const = 0;
    // Every control the read-only look disables, and the fields it paints.
    virtual QList<QWidget *> InputControls() const = 0;
    virtual QList<TEditUpDown *> NumberFields() const = 0;
    virtual QIcon TreeIcon(int level) const;

private:
    void ApplyReadOnly();
    void BtnOKClick();

    TSekPaJkn m_model;
    QVBoxLayout *m_panels = nullptr;
};

class TFrmSekPaJkn : public TFrmSekPaJknBase
{
    Q_OBJECT
public:
    // The material panel shows outside the ホルテナ edition, the productivity panel in it.
    TFrmSekPaJkn(bool qzqMode, QWidget *owner = nullptr);

    TEditUpDown *EudIkkatuWarimashi = nullptr;
    TEditUpDown *EudZairyoHosei = nullptr;
    TEditUpDown *EudBugakariHosei = nullptr;

protected:
    void ShowValues() override;
    void RefreshEnabling() override;
    TSekPaJknInput Input() const override;
    QList<QWidget *> InputControls() const override;
    QList<TEditUpDown *> NumberFields() const override;
};

class TFrmSekPaJkn2 : public TFrmSekPaJknBase
{
    Q_OBJECT
public:
    explicit TFrmSekPaJkn2(QWidget *owner = nullptr);

    QLabel *LblRoumuHosei_Rule = nullptr;
    QComboBox *CmbRoumuHosei_Rule = nullptr;
    QLabel *LblRoumuHosei1 = nullptr;
    TEditUpDown *EudRoumuHosei1 = nullptr;
    QLabel *LblRoumuHosei1_Tani = nullptr;
    QLabel *LblRoumuHosei2 = nullptr;
    TEditUpDown *EudRoumuHosei2 = nullptr;
    QLabel *LblRoumuHosei2_Tani = nullptr;
    QPushButton *BtnRoumuSch = nullptr;
    QLabel *LblZairyoHosei = nullptr;
    TEditUpDown *EudZairyoHosei = nullptr;
    QCheckBox *ChkBugakariHosei_R = nullptr;
    QCheckBox *ChkBugakariHosei_ZLY = nullptr;
    QCheckBox *ChkBugakariHosei_M = nullptr;
    QCheckBox *ChkBugakariHosei_Q = nullptr;
    QLabel *LblBugakariHosei = nullptr;
    TEditUpDown *EudBugakariHosei = nullptr;

protected:
    void ShowValues() override;
    void RefreshEnabling() override;
    TSekPaJknInput Input() const override;
    QList<QWidget *> InputControls() const override;
    QList<TEditUpDown *> NumberFields() const override;
    QIcon TreeIcon(int level) const override;

private:
    const TRRule_Item *ChosenRule() const;
    void BtnRoumuSchClick();
};

// How the callers choose the variant: 積算連携支援機能 (SekSupMode) gives the rule conditions;
// the ホルテナ edition (QZQMode) chooses the plain panels.
struct TSekPaJknOptions
{
    bool SekSupMode = true;
    bool QZQMode = false;
};
// Creates the chosen dialog, sets it up, shows it over Owner and returns its result.
int ExecuteSekPaJkn(const TSekPaJknOptions &options, TVstDisp &tree, TVstNode *node, QWidget *owner,
                    std::vector<ISekPaItem *> items = {}, const QIcon &levelImage = {});

} // namespace zq
