#pragma once
// The class dialogs of entry pattern 1 (数量区分選択): one grid row per master entry of an item
// or breakdown line in force with text, repeats blanked; 選択 copies the listed version into the
// class. TFrmSkN1 reads the quantity-class master, TFrmUkN1 the breakdown master. And the unit
// choice (数量区分単位選択) from the units of the quantity-class master.
#include "foundation/ui/FormEx.h"
#include "summaries/quantityclasses/SkMaster.h"

#include <memory>

class QComboBox;
class QPushButton;

namespace zq {

class TDesignSpred;
class TDesignGrid;

class TFrmSkN1 : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmSkN1(QWidget *owner = nullptr);
    ~TFrmSkN1() override;

    // Lists Master's entries in force at Date for Class, which a taken entry changes.
    void Setup(TSkbObj &klass, std::unique_ptr<IClassMaster> master, const QString &date);
    int Execute(QWidget *owner);

    TDesignGrid *Grid() const;
    TDesignSpred *DesignBook = nullptr;
    QPushButton *BtnSelect = nullptr;
    QPushButton *BtnCancel = nullptr;
    bool ListEmpty = true;
    int CurrentRow = -1;
    const TClassListing &Listing() const { return m_listing; }

    // 選択: the entry of the current grid row.
    void BtnSelectClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildSheet();
    TSkbObj *m_class = nullptr;
    std::unique_ptr<IClassMaster> m_master;
    TClassListing m_listing;
    bool m_placementLoaded = false;
};

// The same dialog over the breakdown master.
class TFrmUkN1 : public TFrmSkN1
{
    Q_OBJECT
public:
    explicit TFrmUkN1(QWidget *owner = nullptr);
};

class TFrmSkTani : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmSkTani(QWidget *owner = nullptr);

    // Units offers the units; Class's unit is preselected (the first one when not listed).
    void Setup(TSkbObj &klass, const QStringList &units);
    int Execute(QWidget *owner);

    QComboBox *CmbTNName = nullptr;
    QPushButton *BtnSelect = nullptr;
    QPushButton *BtnCancel = nullptr;
    void BtnSelectClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TSkbObj *m_class = nullptr;
};

} // namespace zq
