/*
 * Shows how a package row's unit price was obtained, laid out as a formula with fractions,
 * brackets and four blocks of terms. The constructor builds the widgets once with placeholder
 * figures; Setup later turns a node into a TSPKonkyo and Fill copies its ready-made texts into the
 * labels. ShowModalOver measures the filled picture before it opens the window, so Setup has to
 * come first. After the first layout showEvent corrects that size once more. The window placement
 * is written by done or closeEvent, whichever runs first, with m_placementSaved shared between
 * them.
 */
#include "costcalc/productivity/ui/FrmSPKonkyo.h"

#include "controls/ui/ImageLists.h"
#include "foundation/ZQResource.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace zq {

namespace {

// Index into TreeImages; Setup compares it with the list's length before using it.
constexpr int kPackageImage = 65;

// These three arrays run in parallel and are indexed by the kind number, so their order must stay
// the same and match TSPKonkyo::Kinds. The letter becomes part of the object names: kind 1 has Z,
// which gives LblHEAD_Z_HS.
const char *const kKindCaption[] = {"労務単価", "材料単価", "機械単価", "市場単価"};
const char *const kKindLetter[] = {"R", "Z", "K", "S"};
const char *const kKindPanel[] = {"Pnl_Roumu", "PnlZairyo", "PnlKikai", "PnlShijyo"};

// The label starts without a parent and is adopted by the window when its layout is installed. The
// name is copied into a QString, so callers may pass the bytes of a temporary.
QLabel *Caption(const QString &text, const char *name = nullptr)
{
    auto *l = new QLabel(text);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

// A figure; Room (when given) the widest text it keeps space for.
QLabel *Value(const QString &name, const QString &text, const char *room = nullptr)
{
    auto *l = new QLabel(text);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The width is only a minimum: a longer figure still widens the label, while a shorter one
    // leaves the formula's spacing as it was.
    if (room)
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QLatin1String(room)));
    return l;
}

// Room for the package's prices.
constexpr const char *kPriceRoom = "000,000,000.00";

// A brace or bracket of the formula picture, in the picture's serif face.
QLabel *Fence(const QString &text, const char *name, int pixels, const QColor &colour)
{
    QLabel *l = Caption(text, name);
    QFont f(QStringLiteral("ＭＳ Ｐ明朝"));
    f.setPixelSize(pixels);
    l->setFont(f);
    // Qt::red, for example, becomes "color: #ff0000" here.
    l->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
    // The serif face's brackets reach beyond their advance.
    l->setMinimumWidth(QFontMetrics(f).boundingRect(text).width() + 8);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QFrame *FractionBar()
{
    auto *bar = new QFrame;
    bar->setFrameShape(QFrame::HLine);
    bar->setFrameShadow(QFrame::Plain);
    return bar;
}

// Read-only rather than disabled, so the text can still be selected and copied.
QLineEdit *ReadOnlyEdit(const char *name)
{
    auto *e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setBackgroundRole(QPalette::Button);
    QPalette p = e->palette();
    // A line edit paints its inside with the Base role, so Base takes the button colour to make
    // the field look locked.
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    e->setPalette(p);
    return e;
}

} // namespace

// The terms' hints come after 100 ms, where the program's hints wait longer.
class TFrmSPKonkyo::THintTiming : public QProxyStyle
{
public:
    // Just the wake-up delay is answered here; any other hint goes on to the base style unchanged.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 100;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// The member m_hintTiming is destroyed before the QWidget base deletes the child labels, and
// setStyle takes no ownership. Without this reset the labels would still point at a deleted style
// while they are torn down.
TFrmSPKonkyo::~TFrmSPKonkyo()
{
    // The labels go with the window, after the timing they use.
    for (const auto &kind : LblMEIS)
        for (const TTermLabels &t : kind)
            for (QLabel *l : {t.HS, t.TS, t.TB})
                l->setStyle(nullptr);
}

TFrmSPKonkyo::TFrmSPKonkyo(QWidget *owner)
    : TFormEx(owner)
    , m_hintTiming(std::make_unique<THintTiming>())
{
    setObjectName(QStringLiteral("FrmSPKonkyo"));
    setWindowTitle(QStringLiteral("計算根拠"));
    setWindowFlags((windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                     Qt::WindowContextHelpButtonHint));
    setMinimumSize(400, 200);
    // Room reads this maximum back to limit the picture, so changing it also changes how far the
    // picture may grow before it scrolls.
    setMaximumSize(1105, 680);
    auto *outer = new QVBoxLayout(this);

    auto *top = new QWidget;
    top->setObjectName(QStringLiteral("PnlTop"));
    auto *heads = new QGridLayout(top);
    heads->setContentsMargins(0, 0, 0, 0);
    EdtName = ReadOnlyEdit("EdtName");
    EdtKika = ReadOnlyEdit("EdtKika");
    EdtTani = ReadOnlyEdit("EdtTani");
    heads->addWidget(Caption(QStringLiteral("名　　　称"), "LblName"), 0, 0);
    heads->addWidget(EdtName, 0, 1);
    heads->addWidget(Caption(QStringLiteral("規　　　格"), "LblKika"), 1, 0);
    heads->addWidget(EdtKika, 1, 1);
    heads->addWidget(Caption(QStringLiteral("単　　　位"), "LblTani"), 2, 0);
    heads->addWidget(EdtTani, 2, 1);
    outer->addWidget(top);

    auto *ans = new QWidget;
    ans->setObjectName(QStringLiteral("PnlAns"));
    // A plain widget paints no background of its own accord; with this and the Base role the
    // formula stands on the colour of an entry field.
    ans->setAutoFillBackground(true);
    ans->setBackgroundRole(QPalette::Base);
    auto *picture = new QVBoxLayout(ans);

    // P' ＝ 標準単価 × { 構成比 ... } : the standard price and the other share.
    auto *head = new QHBoxLayout;
    head->addWidget(Caption(QStringLiteral("P' ＝"), "Head_EQ1"));
    auto *standard = new QVBoxLayout;
    standard->addWidget(Caption(QStringLiteral("標準単価"), "Head_T"), 0, Qt::AlignHCenter);
    LblHEAD_MSTTanka = Value(QStringLiteral("LblHEAD_MSTTanka"), QStringLiteral("0"), kPriceRoom);
    standard->addWidget(LblHEAD_MSTTanka);
    head->addLayout(standard);
    head->addWidget(Caption(QStringLiteral("×")));
    // This brace opens the whole sum and is closed by Head_DK2 in the result row, below the four
    // kind panels.
    head->addWidget(Fence(QStringLiteral("{"), "Head_DK1", 67, Qt::red));
    auto *share = new QVBoxLayout;
    share->addWidget(Caption(QStringLiteral("構成比"), "Head_H"), 0, Qt::AlignHCenter);
    // The placeholder shows the pattern, the whole less one share for each of the four kinds; Fill
    // replaces it with the Rest text.
    LblHEAD_H_HS = Value(QStringLiteral("LblHEAD_H_HS"), QStringLiteral("100 - 0 - 0 - 0 - 0"));
    share->addWidget(LblHEAD_H_HS);
    share->addWidget(FractionBar());
    LblHEAD_H_HB = Value(QStringLiteral("LblHEAD_H_HB"), QStringLiteral("100"));
    share->addWidget(LblHEAD_H_HB);
    head->addLayout(share);
    head->addWidget(Caption(QStringLiteral("＋")));
    head->addStretch();
    picture->addLayout(head);

    // Two panels stand in each row: k = 0 gives kinds 0 and 1, k = 2 gives kinds 2 and 3. The step
    // relies on an even KindCount, since KindPanel(k + 1) is called without a check.
    for (int k = 0; k < TSPKonkyo::KindCount; k += 2) {
        auto *pair = new QHBoxLayout;
        pair->addWidget(KindPanel(k));
        pair->addWidget(KindPanel(k + 1));
        picture->addLayout(pair);
    }

    auto *result = new QHBoxLayout;
    result->addWidget(Fence(QStringLiteral("}"), "Head_DK2", 67, Qt::red));
    result->addWidget(Caption(QStringLiteral("P' ＝"), "Head_EQ2"));
    LblHEAD_SPMaeTanka =
        Value(QStringLiteral("LblHEAD_SPMaeTanka"), QStringLiteral("0"), kPriceRoom);
    result->addWidget(LblHEAD_SPMaeTanka);
    result->addWidget(Caption(QStringLiteral("＝"), "Head_EQ3"));
    auto *price = new QVBoxLayout;
    price->addWidget(Caption(QStringLiteral("施工パッケージ単価"), "Head_SP"), 0, Qt::AlignHCenter);
    auto *priceLine = new QHBoxLayout;
    LblHEAD_SPTanka = Value(QStringLiteral("LblHEAD_SPTanka"), QStringLiteral("0"), kPriceRoom);
    priceLine->addWidget(LblHEAD_SPTanka);
    priceLine->addWidget(Caption(QStringLiteral("円"), "Head_Yen"));
    price->addLayout(priceLine);
    result->addLayout(price);
    result->addWidget(Caption(QStringLiteral("（有効数字4桁）"), "Head_YKO"));
    result->addStretch();
    picture->addLayout(result);
    picture->addWidget(Caption(QStringLiteral("※支給品の設定は考慮されません。"), "Head_Hosoku"));
    // With large fonts the picture may need more than the window's largest size: it scrolls.
    auto *scroll = m_scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ScrAns"));
    // The picture grows with the viewport but is not squeezed below its minimum size, so scroll
    // bars appear when the viewport is smaller than that.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(ans);
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("PnlBtn"));
    buttons->addStretch();
    BtnCancel = new QPushButton(QStringLiteral("閉じる"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setDefault(true);
    // reject ends in done, so closing by this button also saves the placement.
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmSPKonkyo::reject);
    buttons->addWidget(BtnCancel);
    outer->addLayout(buttons);
}

// Builds the frame of one kind and stores its labels in LblHEAD_HS, LblHEAD_HB and LblMEIS at that
// index, where Fill and the destructor find them. The kind must lie between 0 and KindCount - 1,
// as it indexes the arrays unchecked. The frame has no parent until the caller puts it into a
// layout.
QWidget *TFrmSPKonkyo::KindPanel(int kind)
{
    auto *panel = new QFrame;
    panel->setObjectName(QLatin1String(kKindPanel[kind]));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *box = new QVBoxLayout(panel);
    const QString x = QLatin1String(kKindLetter[kind]);
    auto *head = new QHBoxLayout;
    head->addWidget(Caption(QString::fromUtf8(kKindCaption[kind]),
                            QStringLiteral("Head_%1").arg(x).toLatin1().constData()));
    LblHEAD_HS[size_t(kind)] = Value(QStringLiteral("LblHEAD_%1_HS").arg(x), QStringLiteral("0"));
    head->addWidget(LblHEAD_HS[size_t(kind)]);
    head->addWidget(Caption(QStringLiteral("＝")));
    LblHEAD_HB[size_t(kind)] =
        Value(QStringLiteral("LblHEAD_%1_HB").arg(x), QStringLiteral("0 + 0 + 0 + 0"));
    head->addWidget(LblHEAD_HB[size_t(kind)]);
    head->addStretch();
    box->addLayout(head);
    // [ ratio × current / standard + ... ] over the four terms.
    auto *terms = new QHBoxLayout;
    terms->setSpacing(4);
    // Bracket names are numbered through all kinds: kind 0 has Head_TK1 and Head_TK2, kind 3 has
    // Head_TK7 and Head_TK8.
    terms->addWidget(Fence(QStringLiteral("["),
                           QStringLiteral("Head_TK%1").arg(2 * kind + 1).toLatin1().constData(), 53,
                           Qt::black));
    for (int n = 0; n < 4; ++n) {
        // A reference, so the three assignments below land in the member array and not in a copy.
        TTermLabels &t = LblMEIS[size_t(kind)][size_t(n)];
        t.HS = Value(QStringLiteral("LblMEIS_%1_HS%2").arg(x).arg(n + 1), QStringLiteral("0"));
        t.TS = Value(QStringLiteral("LblMEIS_%1_TS%2").arg(x).arg(n + 1), QStringLiteral("0"));
        t.TB = Value(QStringLiteral("LblMEIS_%1_TB%2").arg(x).arg(n + 1), QStringLiteral("100"));
        for (QLabel *l : {t.TS, t.TB}) {
            l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("00,000")));
            // Overrides the right alignment set by Value, so that both prices stand centred above
            // and below the fraction bar.
            l->setAlignment(Qt::AlignCenter);
        }
        // The sign goes before each term but the first, three signs for four terms.
        if (n > 0)
            terms->addWidget(Caption(QStringLiteral("＋")));
        terms->addWidget(t.HS);
        terms->addWidget(Caption(QStringLiteral("×")));
        auto *fraction = new QVBoxLayout;
        fraction->setSpacing(0);
        fraction->addWidget(t.TS);
        fraction->addWidget(FractionBar());
        fraction->addWidget(t.TB);
        terms->addLayout(fraction);
    }
    terms->addWidget(Fence(QStringLiteral("]"),
                           QStringLiteral("Head_TK%1").arg(2 * kind + 2).toLatin1().constData(), 53,
                           Qt::black));
    terms->addStretch();
    box->addLayout(terms);
    return panel;
}

// Call it before ShowModalOver, because the window's size is measured from the texts written here.
void TFrmSPKonkyo::Setup(TVstNode *node)
{
    m_node = node;
    if (kPackageImage < TreeImages().size())
        setWindowIcon(TreeImages().at(kPackageImage));
    Fill(TSPKonkyo::Of(node));
}

// Writes the texts as they come, without formatting or calculating. Each label is overwritten, so
// nothing remains of an earlier row.
void TFrmSPKonkyo::Fill(const TSPKonkyo &k)
{
    EdtName->setText(k.Name);
    EdtKika->setText(k.Kika);
    EdtTani->setText(k.Tani);
    LblHEAD_MSTTanka->setText(k.MstTanka);
    LblHEAD_SPTanka->setText(k.SPTanka);
    LblHEAD_SPMaeTanka->setText(k.SPMaeTanka);
    LblHEAD_H_HB->setText(k.Whole);
    LblHEAD_H_HS->setText(k.Rest);
    for (int i = 0; i < TSPKonkyo::KindCount; ++i) {
        const TSPKonkyoKind &kind = k.Kinds[size_t(i)];
        LblHEAD_HS[size_t(i)]->setText(kind.Share);
        LblHEAD_HB[size_t(i)]->setText(kind.Terms);
        for (int n = 0; n < 4; ++n) {
            const TSPKonkyoTerm &term = kind.Term[size_t(n)];
            const TTermLabels &t = LblMEIS[size_t(i)][size_t(n)];
            t.HS->setText(term.Ratio);
            t.TS->setText(term.Current);
            t.TB->setText(term.Standard);
            // The hint is set on all three labels of a term, so it appears whichever of its
            // figures the mouse rests on.
            for (QLabel *l : {t.HS, t.TS, t.TB}) {
                l->setToolTip(term.Hint);
                l->setToolTipDuration(10000);
                // Qt asks the style of the widget under the mouse for the tooltip delay, so the
                // style has to sit on the labels themselves. All of them share the one object
                // owned by the form.
                l->setStyle(m_hintTiming.get());
            }
        }
    }
}

// Gives the scroll area a minimum size at which the picture needs no scrolling, as far as Room
// allows, and then lets the form follow its content.
void TFrmSPKonkyo::FitToPicture()
{
    QWidget *picture = m_scroll->widget();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize want = picture->sizeHint().expandedTo(picture->minimumSizeHint());
    // Space for a bar is added both ways, so that one scroll bar does not take the room that would
    // force the other. With a picture of 900 x 600 and a bar of 17 the wish is 917 x 617; a Room
    // of 1087 x 480 cuts it to 917 x 480.
    m_scroll->setMinimumSize((want + QSize(bar, bar)).boundedTo(Room()));
    FitToContent();
}

QSize TFrmSPKonkyo::Room() const
{
    // The left margin is counted for both sides. With a margin of 9 the result is 1105 - 18 = 1087
    // wide and 680 - 200 = 480 high, the 200 being kept for the header fields, the buttons and the
    // spacing.
    return {maximumWidth() - 2 * layout()->contentsMargins().left(), maximumHeight() - 200};
}

void TFrmSPKonkyo::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    // Laid out for the first time, the picture may need more than its layout told: as much
    // more as the scroll bars would scroll, within the largest size.
    QTimer::singleShot(0, this, [this] {
        const QSize more(m_scroll->horizontalScrollBar()->maximum(),
                         m_scroll->verticalScrollBar()->maximum());
        // True when neither bar has anything to scroll, so a picture that already fits leaves the
        // size alone.
        if (more.isNull())
            return;
        // A vertical range of 30 on a minimum of 917 x 417, for example, gives 917 x 447.
        m_scroll->setMinimumSize((m_scroll->minimumSize() + more).boundedTo(Room()));
        FitToContent();
    });
}

int TFrmSPKonkyo::ShowModalOver(QWidget *form)
{
    // Sizing comes before placing, because centring depends on the final size.
    FitToPicture();
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(form);
    return exec();
}

void TFrmSPKonkyo::done(int result)
{
    // Closing from the title bar passes through closeEvent and can reach done as well; the flag
    // lets just the first of them write. It is not reset, so one form object saves its placement
    // once.
    if (!m_placementSaved) {
        m_placementSaved = true;
        SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    }
    TFormEx::done(result);
}

void TFrmSPKonkyo::closeEvent(QCloseEvent *event)
{
    if (!m_placementSaved) {
        m_placementSaved = true;
        SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    }
    // The base handler comes last: it may end the dialog through done, which then finds the flag
    // already set.
    TFormEx::closeEvent(event);
}

} // namespace zq
