/*
 * Lets the user pick items of the master tree, either to add them to the design tree or to copy
 * the data of one item into a quoted record. Setup chooses the mode through the quoted pointer,
 * and FillTree, the button states and the OK click branch on it afterwards. The quoted record and
 * the choice array belong to the caller and must stay alive until the dialog has closed, because
 * confirming writes to them. The small second dialog uses the same row of five boxes and reports
 * their states through a choice array too.
 */
#include "mainwindow/ui/FrmMSlct.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmWait.h"
#include "controls/ui/ImageLists.h"
#include "controls/ui/WaitWindowHost.h"
#include "foundation/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq {

namespace {

// The group " 参照項目選択 " with its five boxes in the choice's order.
QGroupBox *QuoteChoiceGroup(std::array<QCheckBox **, 5> boxes)
{
    // Names, captions and the callers' box lists are matched by index, so a change of order has to
    // be made in all of them.
    static const char *const names[] = {"ChkQtName", "ChkQtKika", "ChkQtTani", "ChkQtSettei",
                                        "ChkQtMarume"};
    static const char16_t *const captions[] = {u"名　　称", u"規　　格", u"単　　位", u"設定区分",
                                               u"丸め設定"};
    auto *group = new QGroupBox(QStringLiteral(" 参照項目選択 "));
    auto *layout = new QHBoxLayout(group);
    for (size_t i = 0; i < boxes.size(); ++i) {
        *boxes[i] = new QCheckBox(QString::fromUtf16(captions[i]));
        (*boxes[i])->setObjectName(QString::fromLatin1(names[i]));
        // The box is made without a parent; the layout makes the group its owner.
        layout->addWidget(*boxes[i]);
    }
    layout->addStretch(1);
    return group;
}

// Level 4 offers all five fields, the levels above 名称 and 規格 only.
void OfferQuoteFields(std::array<QCheckBox *, 5> boxes, int level, bool checked)
{
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Index 0 and 1 are shown at each level: level 3 shows two boxes, level 4 all five.
        const bool shown = i < 2 || level >= 4;
        boxes[i]->setVisible(shown);
        // A hidden box is unticked as well, since confirming reads all five states, shown or not.
        boxes[i]->setChecked(shown && checked);
    }
}

} // namespace

// The factory supplies a TTrvMSlct, and the static_cast in MSlct relies on that type.
TFrmMSlct::TFrmMSlct(TDbZQ &db, const TInstallOptions &options, QWidget *owner)
    : TFrmMstAdd(
          db, [](TVstTree &tree) { return std::make_unique<TTrvMSlct>(tree); }, owner)
    , m_options(options)
{
    setObjectName(QStringLiteral("FrmMSlct"));
    PnlQuotPos = new QWidget;
    PnlQuotPos->setObjectName(QStringLiteral("PnlQuotPos"));
    BtnFind2 = new QPushButton(ControlsIcon(QStringLiteral("find")), QStringLiteral("検索(&F)"));
    BtnFind2->setObjectName(QStringLiteral("BtnFind2"));
    BtnReLoad2 =
        new QPushButton(ControlsIcon(QStringLiteral("update")), QStringLiteral("再試行(&R)"));
    BtnReLoad2->setObjectName(QStringLiteral("BtnReLoad2"));
    auto *quote = new QHBoxLayout(PnlQuotPos);
    quote->setContentsMargins(0, 0, 0, 0);
    quote->addWidget(
        QuoteChoiceGroup({&ChkQtName, &ChkQtKika, &ChkQtTani, &ChkQtSettei, &ChkQtMarume}), 1);
    auto *quoteButtons = new QVBoxLayout;
    quoteButtons->addWidget(BtnFind2);
    quoteButtons->addWidget(BtnReLoad2);
    quote->addLayout(quoteButtons);
    PnlQuotPos->hide();
    // The cast relies on the base class having installed a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, PnlQuotPos);

    PnlGyomukubn = new QGroupBox(QStringLiteral("業務選択"));
    PnlGyomukubn->setObjectName(QStringLiteral("PnlGyomukubn"));
    CmbGyomukubn = new QComboBox;
    CmbGyomukubn->setObjectName(QStringLiteral("CmbGyomukubn"));
    (new QVBoxLayout(PnlGyomukubn))->addWidget(CmbGyomukubn);
    PnlGyomukubn->hide();
    m_side->insertWidget(2, PnlGyomukubn);

    connect(BtnFind2, &QPushButton::clicked, this, &TFrmMSlct::FindClick);
    connect(BtnReLoad2, &QPushButton::clicked, this, &TFrmMSlct::ReloadTree);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmMSlct::BtnOKClick);
    connect(CmbGyomukubn, &QComboBox::currentIndexChanged, this, &TFrmMSlct::CmbGyomukubnChange);
    connect(TrvView, &TVstView::Change, this, [this](TVstNode *) {
        if (QuoteMode())
            UpdateQuoteButton(TrvView->GetFirstSelected());
    });
    connect(TrvView, &TTrvMstView::NodePressed, this, [this](TVstNode *node) {
        // A press is judged by its own node; without one the current selection decides.
        if (QuoteMode())
            UpdateQuoteButton(node ? node : TrvView->GetFirstSelected());
    });
}

TFrmMSlct::~TFrmMSlct() = default;

void TFrmMSlct::Setup(TVstDisp *tree, TVstNode *target, int level, TQuoteChoices *choice,
                      TTrObj *quoted)
{
    // Stored first, because QuoteMode and the methods that depend on it read these fields.
    m_choice = choice;
    m_quoted = quoted;
    ReadDesign();
    // Without a target the tree's first node stands in; without a tree there is no record.
    const TTrObj *t = tree ? tree->Record(target ? target : tree->FirstNode()) : nullptr;
    if (quoted) {
        setWindowTitle(QStringLiteral("工種体系マスタ参照"));
        BtnOK->setText(QStringLiteral("参　照"));
        BtnOK->setIcon(ControlsIcon(QStringLiteral("master-reference")));
        // Stays disabled until UpdateQuoteButton finds a node of the quoted level selected.
        BtnOK->setEnabled(false);
        LblTop->setText(QStringLiteral("参照する項目を選んでください。"));
        // With a choice array the boxes take the place of the top label.
        PnlTopLabel->setVisible(!choice);
        PnlQuotPos->setVisible(choice != nullptr);
        OfferQuoteFields({ChkQtName, ChkQtKika, ChkQtTani, ChkQtSettei, ChkQtMarume}, quoted->TrLvl,
                         true);
        PnlAddKind->hide();
        PnlAddPos->hide();
        TAddKinds kinds;
        kinds.Same = true;
        // Both levels are the quoted item's own: a level 4 item gives 4 and 4.
        kinds.SameLevel = kinds.ChildLevel = quoted->TrLvl;
        SetupTarget(nullptr, nullptr, kinds);
        m_aggregation = quoted->TrSyukei;
    } else {
        // A negative level means the target's own: -1 with a level 2 record becomes 2, while
        // without a record -1 is passed on.
        const int l = level < 0 && t ? t->TrLvl : level;
        PnlTopLabel->show();
        PnlQuotPos->hide();
        PnlAddKind->show();
        PnlAddPos->show();
        SetupTarget(tree, target, MSlctAddKinds(l, Design().CostLinked, t ? t->TrSyukei.Kind : 0));
        if (t)
            m_aggregation = t->TrSyukei;
    }
    if (Design().CostLinked && !m_options.OptQZQMode) {
        PnlGyomukubn->show();
        // Taking the group out and adding it again moves it to the end of the side column.
        if (quoted && choice) {
            m_side->removeWidget(PnlGyomukubn);
            m_side->addWidget(PnlGyomukubn);
        }
        // Filling the box changes its index, which would otherwise call CmbGyomukubnChange.
        const QSignalBlocker block(CmbGyomukubn);
        CmbGyomukubn->clear();
        for (const TBusinessChoice &c :
             BusinessChoicesForMaster(m_db, Design().System, Design().City)) {
            CmbGyomukubn->addItem(c.Caption, c.Code);
            if (c.Code == Design().Gyomu)
                CmbGyomukubn->setCurrentIndex(CmbGyomukubn->count() - 1);
        }
    }
    MSlct().SetSource(quoted, &m_masters);
    rdoAddKindClick();
}

// Same condition as in Setup for showing PnlGyomukubn, so the box counts only in dialogs that
// offer it.
bool TFrmMSlct::BusinessChoice() const
{
    return Design().CostLinked && !m_options.OptQZQMode;
}

void TFrmMSlct::FillTree()
{
    // The node belonged to the previous contents. It is cleared first, as the early return below
    // appends no new one.
    m_wholeSubtree = nullptr;
    MSlct().SetSource(m_quoted, &m_masters);
    // A cost-linked design takes this way only at level 4 with aggregation kind 2; level 4 with
    // kind 1 goes on to the load by prefixes.
    if (!Design().CostLinked || (AddLevel() == 4 && m_aggregation.Kind == 2)) {
        MSlct().LoadAllTopLevel();
        return;
    }
    MSlct().LoadTopLevel(WholeSubtreePrefixes());
    // This extra node exists only when adding at level 1. BtnOKClick treats it separately.
    if (!m_options.OptQZQMode && !QuoteMode() && AddLevel() == 1)
        m_wholeSubtree = MSlct().AppendPrefixedTopNode(WholeSubtreePrefixes());
}

void TFrmMSlct::CmbGyomukubnChange()
{
    if (!Activated() || !BusinessChoice() || CmbGyomukubn->currentIndex() < 0)
        return;
    // The wait window lives inside the try block, so it is gone before the error message or the
    // reload.
    try {
        TWaitWindowHost wait(this);
        LoadTreeMaster(m_db, &wait, &m_masters, &m_list, Design().Date, Design().City,
                       Design().System, qint16(CmbGyomukubn->currentData().toInt()), true);
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
    // Runs after a failed load too, so the tree is built again from what m_masters then holds.
    ReloadTree();
}

void TFrmMSlct::EnableButtons(bool on)
{
    // The base class goes first; in quote mode BtnOK is then judged again by the selected node,
    // which must have the last word.
    TFrmMstAdd::EnableButtons(on);
    const bool filled = Trv().Tree().TopCount() > 0;
    BtnReLoad2->setEnabled(on);
    BtnFind2->setEnabled(on && filled);
    if (on && QuoteMode())
        UpdateQuoteButton(TrvView->GetFirstSelected());
}

void TFrmMSlct::UpdateQuoteButton(TVstNode *node)
{
    const TTrObj *record = Trv().Record(node);
    // While BtnCancel is disabled, a change of selection cannot enable BtnOK. A quoted level 3
    // item accepts level 3 nodes only.
    BtnOK->setEnabled(m_quoted && record && record->TrLvl == m_quoted->TrLvl &&
                      BtnCancel->isEnabled());
}

void TFrmMSlct::BtnOKClick()
{
    if (m_quoted) {
        if (m_choice)
            BtnQtClick();
        else
            BtnUpClick();
        return;
    }
    if (!m_tree)
        return;
    // A ticked whole-subtree node without children is handled before the run starts, because the
    // run works from the tree as it then stands.
    if (BusinessChoice() && AddLevel() == 1 && m_wholeSubtree && Trv().IsTicked(m_wholeSubtree) &&
        m_wholeSubtree->ChildCount() == 0)
        MSlct().CheckWholeSubtree(m_wholeSubtree);
    TMSlctAddRun run(*m_tree, MSlct());
    // At other levels, or without a cost link, the run keeps its own default aggregation.
    if (Design().CostLinked && (AddLevel() == 3 || AddLevel() == 4))
        run.Aggregation = m_aggregation;
    RunAdd(run);
}

void TFrmMSlct::TakeQuote()
{
    const TTrObj *chosen = Trv().Record(TrvView->GetFirstSelected());
    if (!chosen || !m_quoted)
        return;
    m_quoted->TrCode = chosen->TrCode;
    // The quoted record gets a tag tree of its own even if the chosen one has none; in that case
    // an existing tree keeps its contents.
    if (!m_quoted->TrXml)
        m_quoted->TrXml = std::make_unique<TXMLTag>();
    if (chosen->TrXml)
        m_quoted->TrXml->CopyFrom(*chosen->TrXml);
    m_quoted->TrGyomu = chosen->TrGyomu;
}

void TFrmMSlct::BtnQtClick()
{
    if (!BtnOK->isEnabled())
        return;
    // Code, settings and category are taken whatever the boxes say. The boxes are only reported to
    // the caller, in their fixed order.
    TakeQuote();
    if (m_choice)
        *m_choice = {ChkQtName->isChecked(), ChkQtKika->isChecked(), ChkQtTani->isChecked(),
                     ChkQtSettei->isChecked(), ChkQtMarume->isChecked()};
    accept();
}

void TFrmMSlct::BtnUpClick()
{
    if (!BtnOK->isEnabled())
        return;
    // Any answer but Yes leaves the record untouched and the dialog open.
    if (AskYesNo(QStringLiteral("丸め情報を取得してもよろしいですか？")) != MsgAnswer::Yes)
        return;
    TakeQuote();
    accept();
}

// ---------------------------------------------------------------- 初期値に戻す

TFrmQuotINI::TFrmQuotINI(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmQuotINI"));
    setWindowTitle(QStringLiteral("初期値に戻す"));
    BtnOK = new QPushButton(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("変　更"));
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        QuoteChoiceGroup({&ChkQtName, &ChkQtKika, &ChkQtTani, &ChkQtSettei, &ChkQtMarume}));
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        // Only this path writes the choice; a cancel leaves the caller's array as it was.
        if (m_choice)
            *m_choice = {ChkQtName->isChecked(), ChkQtKika->isChecked(), ChkQtTani->isChecked(),
                         ChkQtSettei->isChecked(), ChkQtMarume->isChecked()};
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmQuotINI::Setup(TQuoteChoices *choice, TVstDisp *tree, int level, TVstNode *node)
{
    m_choice = choice;
    m_tree = tree;
    OfferQuoteFields({ChkQtName, ChkQtKika, ChkQtTani, ChkQtSettei, ChkQtMarume}, level, false);
    // Images come in threes; the second of a group gives way to the first.
    int image = tree ? tree->NodeImages(node).Index : -1;
    // Image 7 leaves remainder 1 and becomes 6, while 6 and 8 stay. An index of -1 leaves the icon
    // alone.
    if (image >= 0 && image % 3 == 1)
        --image;
    if (image >= 0)
        setWindowIcon(TreeImages().value(image));
    // Done after the boxes are shown or hidden, so the window fits the visible ones.
    adjustSize();
}

int TFrmQuotINI::ShowModal(QWidget *owner)
{
    CenterOnOwner(owner);
    return exec();
}

} // namespace zq
