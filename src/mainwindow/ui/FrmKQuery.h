#pragma once
// The search window before the design list: conditions on the stored designs.
#include "foundation/ui/FormEx.h"
#include "mainwindow/DesignSearch.h"

#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace zq {

class TDbZQ;

// The master sets the search offers: those of the current business category, or for actions 13
// and 14 every one of the installation.
std::vector<TSearchSystemClass> SearchSystemClasses(const TDbZQ &db, bool every);

class TFrmKQuery : public TFormEx
{
public:
    explicit TFrmKQuery(TDbZQ &db, QWidget *owner = nullptr);

    // Action 7 open, 8 delete, 13 and 14 choose a design for a reference.
    void Setup(int action, bool flag);
    // 1 after "検　索", 2 after "キャンセル".
    int Execute();
    // The conditions of the last search.
    const TDesignConditions &Conditions() const { return m_conditions; }
    TDesignSearchFields Fields() const;

    QComboBox *SystemKubn = nullptr;
    QLineEdit *SystemKubnDisp = nullptr;
    QLineEdit *KojiCode = nullptr;
    QLineEdit *KojiName = nullptr;
    QLineEdit *KojiTisaki = nullptr;
    QLineEdit *KojiKokiSt = nullptr;
    QLineEdit *KojiKokiEnd = nullptr;
    QWidget *PnlKagami = nullptr;
    QLineEdit *KojiVolume = nullptr;
    QComboBox *KojiHachu = nullptr;
    QLineEdit *KojiKeiyaku = nullptr;
    QLineEdit *KojiKosy = nullptr;
    QLineEdit *KojiAttr = nullptr;
    QPlainTextEdit *KojiTekiyo = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *BtnClear = nullptr;
    QPushButton *BtnSetGyomukubn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ResetFields();
    void ClearConditions();
    void Search();
    void PickDate(QLineEdit *field);
    void SelectDesignSystemClass();

    TDbZQ &m_db;
    int m_action = 7;
    std::vector<TSearchSystemClass> m_classes;
    TDesignConditions m_conditions;
};

} // namespace zq
