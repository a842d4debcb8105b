#pragma once
// The quantity-class entry dialog (数量区分選択) of patterns 2 to 10 of the summary table and 2
// to 4 of the breakdown table: one column per class with its choice lists, parameters, quantity
// and captions as the member's table row says; 選　択 writes the version listed and the
// parameters into the class.
#include "foundation/ui/FormEx.h"
#include "summaries/quantityclasses/SkEntry.h"

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

class TFrmSkE : public TFormEx
{
    Q_OBJECT
public:
    TFrmSkE(const TEntryMember &member, QWidget *owner = nullptr);
    ~TFrmSkE() override;

    void Setup(TSkbObj &klass, std::unique_ptr<IClassMaster> master, const QString &date);
    int Execute(QWidget *owner);

    TClassEntryModel &Model() { return *m_model; }
    QPushButton *BtnSelect = nullptr;
    QPushButton *BtnCancel = nullptr;
    // The controls of line j of class i (1-based; null where the line has none).
    QComboBox *List(int klass, int line) const;
    QLabel *CaptionLabel(int klass, int line) const;
    QLabel *TailLabel(int klass, int line) const;
    // The memo of a parameter 'A' to 'E', and of the quantity.
    QLineEdit *Memo(char param) const;
    QLineEdit *EdtVal = nullptr;

    void BtnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct TSlot
    {
        QComboBox *List = nullptr;
        QLabel *Caption = nullptr;
        QLabel *Tail = nullptr;
    };
    void LoadChoices();
    void ListChanged();
    void RefreshCaptions();
    void RefuseMemo(const QLabel *caption, char param, const QString &typed);
    const TEntryMember &m_member;
    std::unique_ptr<TClassEntryModel> m_model;
    std::unique_ptr<IClassMaster> m_master;
    QString m_date;
    std::array<std::array<TSlot, 4>, 3> m_slots{};
    std::array<QLineEdit *, 5> m_memos{};
    QComboBox *m_list1 = nullptr;
    QComboBox *m_list2 = nullptr;
    bool m_firstShow = true;
};

} // namespace zq
