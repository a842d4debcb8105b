#pragma once
// The entry dialogs of one work restriction (日数補正) and one non-work day (作業不能日): a kind,
// typed or fixed by the caller, the entry's values and its enabled flag. Values are normalised
// when a field is left; OK refuses an entry that cannot be taken, naming the faulty field.
#include "mainwindow/ui/DialogParts.h"
#include "schedule/model/CoEntryInput.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace zq {

class TFrmCoEntryAddBase : public TEntryDialog
{
    Q_OBJECT
public:
    QComboBox *CmbName = nullptr;
    QLineEdit *EdtName = nullptr; // shown in place of the combo when the kind is fixed
    QCheckBox *ChkEnabled = nullptr;

    QString KindName() const;
    void SetKindName(const QString &name);
    bool EntryEnabled() const;
    void SetEntryEnabled(bool enabled);
    // The kind is given by the caller and shown read-only.
    void SetNameFixed(bool fixed);
    bool NameFixed() const;

    // The stored placement, else centred over Owner; modal.
    int Execute(QWidget *owner);

protected:
    TFrmCoEntryAddBase(QWidget *owner, const QString &objectName, const QString &caption,
                       const QString &nameGroup, const QStringList &presets);
    // Where the value groups go, between the kind and the enabled flag.
    QVBoxLayout *Body() const { return m_body; }
    // A field Chars characters wide (holding MaxLength, else Chars) that selects its text when
    // entered.
    QLineEdit *NewField(const QString &name, int chars, int maxLength = 0);
    // The kind, then Fields in this order, then the enabled flag and the buttons.
    void SetTabOrder(std::initializer_list<QWidget *> fields);
    // Shows the error as a warning and focuses its field; false when there was one.
    bool Accepts(const TEntryInputError &error);
    virtual QWidget *FieldOf(TEntryField field) const;
    virtual void BtnOKClick() = 0;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Every way of closing keeps the placement.
    void done(int result) override;

private:
    QVBoxLayout *m_body = nullptr;
};

class TFrmRestdayAddXCO : public TFrmCoEntryAddBase
{
    Q_OBJECT
public:
    explicit TFrmRestdayAddXCO(QWidget *owner = nullptr);

    QLineEdit *EdtHoseiRtu = nullptr;
    QLineEdit *EdtHoseiNsu = nullptr;

    QString Rate() const;
    void SetRate(const QString &rate);
    QString Days() const;
    void SetDays(const QString &days);

    // The values of Item into the fields; a new entry (nullptr) starts enabled.
    void ShowEntry(const TCoRestday_Item *item);
    // The fields into Item, or into a new entry of List for nullptr; the entry written.
    TCoRestday_Item *StoreEntry(TCoRestday_List &list, TCoRestday_Item *item) const;

protected:
    QWidget *FieldOf(TEntryField field) const override;
    void BtnOKClick() override;
};

class TFrmHolidayAddXCO : public TFrmCoEntryAddBase
{
    Q_OBJECT
public:
    explicit TFrmHolidayAddXCO(QWidget *owner = nullptr);

    QLineEdit *EdtMonthStt = nullptr;
    QLineEdit *EdtDayStt = nullptr;
    QLineEdit *EdtMonthEnd = nullptr;
    QLineEdit *EdtDayEnd = nullptr;
    QLineEdit *EdtYearStt = nullptr;
    QLineEdit *EdtYearEnd = nullptr;

    int StartMonth() const;
    int StartDay() const;
    int EndMonth() const;
    int EndDay() const;
    int StartYear() const;
    int EndYear() const;
    void SetStart(int month, int day);
    void SetEnd(int month, int day);
    void SetYears(int startYear, int endYear);

    void ShowEntry(const TCoHoliday_Item *item);
    TCoHoliday_Item *StoreEntry(TCoHoliday_List &list, TCoHoliday_Item *item) const;

protected:
    QWidget *FieldOf(TEntryField field) const override;
    void BtnOKClick() override;

private:
    void NormalizeMonthDay(QLineEdit *month, QLineEdit *day);
    void NormalizeYears();
};

} // namespace zq
