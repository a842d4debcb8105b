#include "mainwindow/ui/FrmKEntry.h"

#include "controls/ui/ControlsResources.h"
#include "database/DbZQ.h"
#include "foundation/Cp932.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

constexpr int kLabelWidth = 96;

QLabel *RowLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setMinimumWidth(kLabelWidth);
    return label;
}

QWidget *Row(QVBoxLayout *into, const QString &caption, std::initializer_list<QWidget *> widgets)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    if (!caption.isNull())
        h->addWidget(RowLabel(caption));
    for (QWidget *w : widgets)
        h->addWidget(w);
    h->addStretch(1);
    into->addWidget(row);
    return row;
}

QLabel *Mark(const QString &text)
{
    return new QLabel(text);
}

// A date box reformats its text on leaving and on Enter; no date empties it.
QString NormalDate(const QString &text)
{
    return YmdToDateEdit(DateEditToYmd(text));
}

} // namespace

TFrmKEntry::TFrmKEntry(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmKEntry"));
    BuildControls();
}

TFrmKEntry::~TFrmKEntry() = default;

QLineEdit *TFrmKEntry::AddEdit(const QString &name, bool rightAligned)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    if (rightAligned)
        edit->setAlignment(Qt::AlignRight);
    const int limit = KEntryByteLimit(name);
    if (limit > 0) {
        const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
        // Short numbers and dates get boxes of their own size, texts room to grow.
        if (limit <= 10)
            edit->setFixedWidth(digit * (limit + 2) + 16);
        else
            edit->setMinimumWidth(digit * std::min(limit, 60) + 16);
        connect(edit, &QLineEdit::textEdited, this, [edit, name](const QString &text) {
            if (Cp932Length(text) > KEntryByteLimit(name))
                edit->setText(KEntryClip(name, text));
        });
    }
    edit->installEventFilter(this);
    return edit;
}

void TFrmKEntry::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QFrame;
    auto *rows = new QVBoxLayout(top);
    rows->setContentsMargins(4, 4, 4, 4);

    SystemKubn = new QComboBox;
    SystemKubn->setObjectName(QStringLiteral("SystemKubn"));
    SystemKubn->setMinimumWidth(320);
    Row(rows, QStringLiteral("体系区分"), {SystemKubn});
    connect(SystemKubn, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_showing)
            SystemKubnChange();
    });

    KojiCode = AddEdit(QStringLiteral("KojiCode"));
    KojiCode->setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(KojiCode, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int pos = KojiCode->cursorPosition();
        KojiCode->setText(text.toUpper());
        KojiCode->setCursorPosition(pos);
    });
    m_codeRow = Row(rows, QStringLiteral("コ　ー　ド"), {KojiCode});
    EdtKojiName = AddEdit(QStringLiteral("EdtKojiName"));
    Row(rows, QStringLiteral("名　　　称"), {EdtKojiName});
    KojiTisaki = AddEdit(QStringLiteral("KojiTisaki"));
    Row(rows, QStringLiteral("地　先　名"), {KojiTisaki});

    KojiKoki = AddEdit(QStringLiteral("KojiKoki"), true);
    KojiKokiSt = AddEdit(QStringLiteral("KojiKokiSt"));
    KojiKokiEnd1 = AddEdit(QStringLiteral("KojiKokiEnd1"));
    KojiKokiEnd2 = AddEdit(QStringLiteral("KojiKokiEnd2"));
    m_end2Mark = Mark(QStringLiteral("～"));
    m_kokiRow = Row(rows, QStringLiteral("工　　　 期"),
                    {KojiKoki, Mark(QStringLiteral("日")), KojiKokiSt, Mark(QStringLiteral("～")),
                     KojiKokiEnd1, m_end2Mark, KojiKokiEnd2});
    connect(KojiKoki, &QLineEdit::textEdited, this, [this] { KojiKokiChange(); });
    for (QLineEdit *date : {KojiKokiSt, KojiKokiEnd1, KojiKokiEnd2})
        connect(date, &QLineEdit::editingFinished, this, [this] { KojiDateExit(); });

    KojiYMD = AddEdit(QStringLiteral("KojiYMD"));
    connect(KojiYMD, &QLineEdit::editingFinished, this,
            [this] { KojiYMD->setText(NormalDate(KojiYMD->text())); });
    Row(rows, QStringLiteral("適用年月日"), {KojiYMD});

    CmbSekoKenName = new QComboBox;
    CmbSekoKenName->setObjectName(QStringLiteral("CmbSekoKenName"));
    CmbSekoKenName->setMinimumWidth(160);
    CmbSekoChikuName = new QComboBox;
    CmbSekoChikuName->setObjectName(QStringLiteral("CmbSekoChikuName"));
    CmbSekoChikuName->setMinimumWidth(200);
    Row(rows, QStringLiteral("施工地区"), {CmbSekoKenName, CmbSekoChikuName})->hide();
    layout->addWidget(top);

    m_cover = new QFrame;
    auto *cover = new QVBoxLayout(m_cover);
    cover->setContentsMargins(4, 4, 4, 4);
    KojiHachu = new QComboBox;
    KojiHachu->setObjectName(QStringLiteral("KojiHachu"));
    KojiHachu->setEditable(true);
    KojiHachu->setMinimumWidth(260);
    Row(cover, QStringLiteral("事務所名"), {KojiHachu});
    KojiKeiyaku = AddEdit(QStringLiteral("KojiKeiyaku"));
    Row(cover, QStringLiteral("契約区分"), {KojiKeiyaku});
    KojiKosy = AddEdit(QStringLiteral("KojiKosy"));
    Row(cover, QStringLiteral("主　工　種"), {KojiKosy});
    KojiVolume = AddEdit(QStringLiteral("KojiVolume"), true);
    connect(KojiVolume, &QLineEdit::editingFinished, this,
            [this] { KojiVolume->setText(KEntryVolumeText(KojiVolume->text())); });
    Row(cover, QStringLiteral("仕　事　量"), {KojiVolume});
    KojiAttr = AddEdit(QStringLiteral("KojiAttr"));
    Row(cover, QStringLiteral("現場条件"), {KojiAttr});
    KojiTekiyo = new QPlainTextEdit;
    KojiTekiyo->setObjectName(QStringLiteral("KojiTekiyo"));
    KojiTekiyo->setFixedHeight(fontMetrics().lineSpacing() * 3 + 12);
    KojiTekiyo->setMinimumWidth(480);
    Row(cover, QStringLiteral("摘　　　要"), {KojiTekiyo});
    layout->addWidget(m_cover);

    m_composition = BuildComposition();
    layout->addWidget(m_composition);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOK = new QPushButton;
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {BtnOK, BtnCancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        buttons->addWidget(b);
    }
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
}

QWidget *TFrmKEntry::BuildComposition()
{
    auto *panel = new QFrame;
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 4, 4, 4);
    BtnSlct = new QPushButton(ControlsIcon(QStringLiteral("tree-folder")),
                              QStringLiteral("事業区分・工事区分選択"));
    BtnSlct->setObjectName(QStringLiteral("BtnSlct"));
    BtnSlct->setAutoDefault(false);
    auto *h = new QHBoxLayout;
    h->addWidget(BtnSlct);
    h->addStretch(1);
    v->addLayout(h);
    PgcSlct = new QTabWidget;
    PgcSlct->setObjectName(QStringLiteral("PgcSlct"));
    for (const QString &caption : {QStringLiteral(" 本工事 "), QStringLiteral(" 附帯工事 ")}) {
        auto *page = new QWidget;
        auto *grid = new QHBoxLayout(page);
        for (const QString &header : {QStringLiteral("事業区分"), QStringLiteral("工事区分")}) {
            auto *column = new QVBoxLayout;
            column->addWidget(new QLabel(header));
            auto *list = new QListWidget;
            list->setSelectionMode(QAbstractItemView::NoSelection);
            list->setMinimumHeight(fontMetrics().lineSpacing() * 5);
            column->addWidget(list);
            grid->addLayout(column);
        }
        PgcSlct->addTab(page, caption);
    }
    v->addWidget(PgcSlct);
    return panel;
}

void TFrmKEntry::Setup(IDesignTreeView &tree, TKEntryAction action, bool registerFlag,
                       bool forceUpdate, const std::vector<TKEntrySystemClass> &systemClasses)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_tree = &tree;
    m_entry = std::make_unique<TKEntry>(m_db, action);
    m_register = registerFlag;
    m_forceUpdate = forceUpdate;
    m_systemClasses = systemClasses;
    m_showing = true;
    SystemKubn->clear();
    for (const TKEntrySystemClass &c : systemClasses)
        SystemKubn->addItem(c.Caption);
    m_showing = false;

    const bool isNew = action == TKEntryAction::New;
    const bool saveAs = action == TKEntryAction::SaveAs;
    QString caption = QStringLiteral("検索条件(鏡)");
    QString icon = QStringLiteral("properties");
    if (isNew) {
        caption = QStringLiteral("新規作成");
        icon = QStringLiteral("file-new");
    } else if (saveAs) {
        caption = ExpandDesignWord(registerFlag ? QStringLiteral("$$の登録")
                                                : QStringLiteral("別$$として保存"));
        icon = QStringLiteral("file-save-as");
    }
    setWindowTitle(caption);
    setWindowIcon(ControlsIcon(icon));
    BtnOK->setIcon(ControlsIcon(icon));
    BtnOK->setText(isNew ? QStringLiteral("作　成") : QStringLiteral("変　更"));
    disconnect(BtnOK, &QPushButton::clicked, this, nullptr);
    connect(BtnOK, &QPushButton::clicked, this, [this, isNew, saveAs] {
        if (isNew)
            CreateKojiClick();
        else if (saveAs)
            SaveAsKojiClick();
        else
            UpdateKojiClick();
    });
    SystemKubn->setEnabled(isNew);
    m_codeRow->setVisible(saveAs);
    KojiCode->setReadOnly(saveAs && !registerFlag);
    m_kokiRow->setVisible(!isNew);
    m_cover->setVisible(!isNew);
    m_composition->setVisible(true);
    BtnSlct->setVisible(isNew);

    if (isNew) {
        if (SystemKubn->count() > 0)
            SystemKubn->setCurrentIndex(0);
        SystemKubnChange();
        m_entry->Clear();
    } else {
        TTblATW atw(&m_db);
        atw.DeclareWork(m_db.WorkId());
        atw.Open();
        const auto close = qScopeGuard([&] { atw.Close(); });
        ReadWorkAttributes(atw);
        m_entry->Load(atw);
        for (int i = 0; i < int(m_systemClasses.size()); ++i)
            if (m_systemClasses[size_t(i)].SystemKubn == m_entry->Fields.SystemKubn &&
                m_systemClasses[size_t(i)].JichitaiCode == m_entry->Fields.JichitaiCode)
                SystemKubn->setCurrentIndex(i);
    }
    ShowFields();
    (isNew ? EdtKojiName : KojiTisaki)->setFocus();
    adjustSize();
}

void TFrmKEntry::SystemKubnChange()
{
    if (!m_entry)
        return;
    const int i = SystemKubn->currentIndex();
    const bool chosen = i >= 0 && i < int(m_systemClasses.size());
    m_entry->Fields.SystemKubn = chosen ? m_systemClasses[size_t(i)].SystemKubn : -1;
    m_entry->Fields.JichitaiCode = chosen ? m_systemClasses[size_t(i)].JichitaiCode : QString();
    m_entry->Fields.KojiYMD = KEntryFirstOfMonth();
    m_entry->MainClasses.clear();
    m_entry->SubClasses.clear();
    KojiYMD->setText(m_entry->Fields.KojiYMD);
}

void TFrmKEntry::ShowFields()
{
    const TKEntryFields &f = m_entry->Fields;
    KojiCode->setText(f.KojiCode);
    EdtKojiName->setText(f.KojiName);
    KojiTisaki->setText(f.KojiTisaki);
    KojiKoki->setText(f.KojiKoki);
    KojiKokiSt->setText(f.KojiKokiSt);
    KojiKokiEnd1->setText(f.KojiKokiEnd1);
    KojiKokiEnd2->setText(f.KojiKokiEnd2);
    KojiYMD->setText(f.KojiYMD);
    KojiHachu->setEditText(f.KojiHachu);
    KojiKeiyaku->setText(f.KojiKeiyaku);
    KojiKosy->setText(f.KojiKosy);
    KojiVolume->setText(f.KojiVolume);
    KojiAttr->setText(f.KojiAttr);
    KojiTekiyo->setPlainText(f.KojiTekiyo);
    const bool revised = m_entry->RevisionCount() > 0;
    KojiKokiEnd1->setReadOnly(revised);
    KojiKokiEnd2->setVisible(revised);
    m_end2Mark->setVisible(revised);
}

void TFrmKEntry::ReadFields()
{
    TKEntryFields &f = m_entry->Fields;
    f.KojiCode = KojiCode->text().trimmed();
    f.KojiName = EdtKojiName->text();
    f.KojiTisaki = KojiTisaki->text();
    f.KojiKoki = KojiKoki->text();
    f.KojiKokiSt = KojiKokiSt->text();
    f.KojiKokiEnd1 = KojiKokiEnd1->text();
    f.KojiKokiEnd2 = KojiKokiEnd2->text();
    f.KojiYMD = KojiYMD->text();
    f.KojiHachu = KEntryClip(QStringLiteral("KojiHachu"), KojiHachu->currentText());
    f.KojiKeiyaku = KojiKeiyaku->text();
    f.KojiKosy = KojiKosy->text();
    f.KojiVolume = KojiVolume->text();
    f.KojiAttr = KojiAttr->text();
    f.KojiTekiyo = KEntryClip(QStringLiteral("KojiTekiyo"), KojiTekiyo->toPlainText());
}

void TFrmKEntry::KojiDateExit()
{
    for (QLineEdit *date : {KojiKokiSt, KojiKokiEnd1, KojiKokiEnd2})
        date->setText(NormalDate(date->text()));
    ReadFields();
    m_entry->RecomputePeriod();
    KojiKoki->setText(m_entry->Fields.KojiKoki);
}

void TFrmKEntry::KojiKokiChange()
{
    ReadFields();
    m_entry->SetPeriod(KojiKoki->text());
    KojiKoki->setText(m_entry->Fields.KojiKoki);
    KojiKokiEnd1->setText(m_entry->Fields.KojiKokiEnd1);
    KojiKokiEnd2->setText(m_entry->Fields.KojiKokiEnd2);
}

void TFrmKEntry::RunOk(const std::function<void()> &store)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BtnOK->setEnabled(false);
    BtnCancel->setEnabled(false);
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        BtnOK->setEnabled(!m_result);
        BtnCancel->setEnabled(!m_result);
    });
    ReadFields();
    try {
        store();
    } catch (const EKEntryCheck &e) {
        ShowError(e.Message());
        if (auto *focus = findChild<QWidget *>(e.Focus()))
            focus->setFocus();
        return;
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
}

void TFrmKEntry::CreateKojiClick()
{
    RunOk([this] {
        if (!m_entry->CreateDesign(*m_tree).isEmpty()) {
            m_result = true;
            accept();
        }
    });
}

void TFrmKEntry::UpdateKojiClick()
{
    RunOk([this] {
        m_entry->UpdateDesign();
        m_result = true;
        accept();
    });
}

void TFrmKEntry::SaveAsKojiClick()
{
    RunOk([this] {
        m_entry->SaveAsDesign();
        m_result = true;
        accept();
    });
}

bool TFrmKEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *edit = qobject_cast<QLineEdit *>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && edit && !(key->modifiers() & Qt::ControlModifier)) {
            if (edit == KojiYMD || edit == KojiKokiSt || edit == KojiKokiEnd1 ||
                edit == KojiKokiEnd2)
                edit->setText(NormalDate(edit->text()));
            focusNextChild();
            return true;
        }
    }
    return TFormEx::eventFilter(watched, event);
}

void TFrmKEntry::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next field instead of pressing a button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    TFormEx::keyPressEvent(event);
}

} // namespace zq
