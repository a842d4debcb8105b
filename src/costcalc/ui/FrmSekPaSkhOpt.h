#pragma once
// "諸経費設定": the overhead settings of the open design on a settings page and two pages of
// hand-set rates and amounts, with seven statement pages that preview the statement the
// settings being edited would give.
#include "costcalc/SekPaSkhOpt.h"
#include "mainwindow/ui/DialogParts.h"

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

namespace zq {

class TDbZQ;
class TEditUpDown;

class TFrmSekPaSkhOpt : public TEntryDialog
{
    Q_OBJECT
public:
    explicit TFrmSekPaSkhOpt(TDbZQ &db, QWidget *owner = nullptr);

    // Lists, pages and captions for the open design, then its stored settings.
    void Setup();
    // The stored placement, else centred over Owner; modal. Accepted once stored.
    int ShowModalOver(QWidget *owner);
    // The print-out's display texts of the settings shown.
    std::array<QString, 32> DescribeSettings() const;
    // The settings as the controls hold them (not stored).
    TFSyokeihiHoseiItem GatherSettings() const;
    TSekPaSkhOpt &Model() { return m_model; }
    // Escape, キャンセル and closing drop settings changed since set-up only when the user says so.
    void reject() override;

    QTabWidget *PgeHoseiSettei = nullptr;
    QWidget *TabHoseiSettei = nullptr;
    std::array<QWidget *, spCount> StatementTabs{};
    QWidget *TabNiniSettei = nullptr;
    QWidget *TabGSNiniSettei = nullptr;
    // CmbSyuKousyu, CmbKKSekouTiiki .. CmbIKKeiyakuHosyou.
    std::array<QComboBox *, scChoiceCount> Choices{};
    // CmbIUKeijyoUmu, CmbIUSigaiti, CmbGKKinkyu, CmbGKSabouJisuberi, CmbTKKeijyoUmu,
    // CmbIKZaidanHoujin.
    std::array<QComboBox *, sfCount> Flags{};
    TEditUpDown *EudGKToukiNissu = nullptr;
    TEditUpDown *EudGKKoukiNissu = nullptr;
    TEditUpDown *EudTKJyunKoujiHi = nullptr;
    TEditUpDown *EudTKTsumiageHiyou = nullptr;
    TEditUpDown *EudTKTyusiNissu = nullptr;
    TEditUpDown *EudSyouhiZeiRitu = nullptr;
    // Per kind kk iu gk ik kr kj.
    std::array<QCheckBox *, 6> ChkNini{};
    std::array<TEditUpDown *, 6> EudNiniRitsu{};
    std::array<QCheckBox *, 6> ChkGSNini{};
    std::array<TEditUpDown *, 6> EudGSNiniRitsu{};
    std::array<QCheckBox *, 6> ChkGSNiniTKin{};
    std::array<TEditUpDown *, 6> EudGSNiniTKin{};
    std::array<QComboBox *, 6> CmbGSNiniTeki{};
    QComboBox *CmbGSSyouhiZeiTeki = nullptr;
    QWidget *GrpPanel = nullptr;
    QLineEdit *DspSyuKousyu = nullptr;
    QTableWidget *LstSkhList = nullptr;
    QAction *PMCopy = nullptr;
    QAction *PMDspAllFlg = nullptr;

private:
    QWidget *BuildSettingsPage();
    QWidget *BuildRatesPage();
    QWidget *BuildGaisanPage();
    void BuildPreviewPanel();
    TEditUpDown *NumberField(const QString &name, const QString &format, Extended step,
                             Extended max, int chars, bool integer);
    void LoadSettings();
    void UpdateControlStates();
    bool ValidateSettings();
    void BtnOKClick();
    void PgeHoseiSetteiChange(int index);
    void FillStatementList();
    void PMCopyClick();

    TDbZQ &m_db;
    TSekPaSkhOpt m_model;
    std::array<QString, 6> m_kindNames; // N(i) of the per-kind groups
    QString m_shownSettings;            // the settings set-up showed, in their stored form
};

// Before a cost view opens on a design that has no overhead settings yet: the user is told and
// sets them; false when the dialog was not confirmed, which ends the command. Stored says
// whether settings were stored by it.
bool EnsureOverheadSettings(TDbZQ &db, QWidget *owner, bool *stored = nullptr);

} // namespace zq
