#pragma once
// The material search "材料検索": the six levels of the material reference master as two
// drop-down lists and four list boxes that refill in cascade, opening on the entries that fit
// the design's node or on those of the previous search; "検 索" finds materials by a part of
// their name in the candidate list "材料候補一覧" and opens the levels along the one chosen.
#include "LevelRefForm.h"
#include "calcsheets/SbtItem.h"
#include "tablesheets/references/ZryRef.h"

#include <array>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace zq {

class TDbZQ;
class TListBoxScr;

using calcsheets::TZryObj;

// The record a caller receives for a material: code, name, 規格, unit, the four TOTALFLAG flags
// and ZAIRDIST; every other field empty or 0.
TZryObj ZryObjFromRef(const TZryRefObj &material);

class TFrmZryRef : public TLevelRefForm
{
    Q_OBJECT
public:
    explicit TFrmZryRef(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmZryRef() override;

    // Material receives the chosen material on 追　加; LastSearch (may be none) opens the
    // levels on its entries when it was used and receives the new choice.
    void Setup(const TVstTree *tree, TZryObj *material, TZryRefFindItem *lastSearch);

    QLineEdit *EdtZryName = nullptr;
    QPushButton *BtnZryFind = nullptr, *BtnOK = nullptr, *BtnCancel = nullptr;
    const TZryRefLevels *Levels() const { return m_levels.get(); }

    void BtnOKClick();
    void BtnZryFindClick();

protected:
    void LevelChosen(int level, int index) override;

private:
    void ShowLevels(int from);
    void UpdateAddButton();

    TDbZQ &m_db;
    TZryObj *m_material = nullptr;
    TZryRefFindItem *m_lastSearch = nullptr;
    std::unique_ptr<TZryRefLevels> m_levels;
};

// The candidate list "材料候補一覧": the materials whose name holds a text, with the path of
// groups above each; the chosen one's six entries go back to the caller.
class TFrmZryRefZ : public TRefForm
{
    Q_OBJECT
public:
    explicit TFrmZryRefZ(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmZryRefZ() override;

    // Keys: on entry the entries chosen on levels 0 and 1 (-1 none), on a choice the six of
    // the candidate's path. Material's name is the text searched for.
    void Setup(const TVstTree *tree, TZryRefKeys *keys, const TZryObj &material);
    bool HasCandidates() const { return !m_found.empty(); }
    const std::vector<TFindZryItem> &Candidates() const { return m_found; }

    QTreeWidget *LstFind = nullptr;
    QPushButton *BtnSelect = nullptr, *BtnCancel = nullptr;

    void BtnSelectClick();
    // Shows the full path on the top visible row, the blanked names on the others.
    void RefreshTexts();

private:
    TDbZQ &m_db;
    TZryRefKeys *m_keys = nullptr;
    std::vector<TFindZryItem> m_found;
    int m_top = -1;
};

// The material search by a part of the name or the code: one row per material code of the
// design's class and municipality, the newest record valid at the master date.
class TFrmZryRefN : public TRefForm
{
    Q_OBJECT
public:
    explicit TFrmZryRefN(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmZryRefN() override;

    // Material receives the chosen row on 追　加; with its name or code given the search runs
    // at once.
    void Setup(const TVstTree *tree, TZryObj *material);

    QRadioButton *rdoZryName = nullptr, *rdoZryCode = nullptr;
    QLineEdit *EdtZryName = nullptr, *EdtZryCode = nullptr;
    QPushButton *BtnZryFind = nullptr, *BtnSelect = nullptr, *BtnCancel = nullptr;
    QTreeWidget *LstZryList = nullptr;
    const std::vector<TZryRefObj> &Results() const { return m_results; }

    void BtnZryFindClick();
    void BtnSelectClick();
    void rdoZryIDClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDbZQ &m_db;
    TZryObj *m_material = nullptr;
    TZryRefDesign m_design;
    std::vector<TZryRefObj> m_results;
    QWidget *m_top = nullptr;
};

} // namespace zq
