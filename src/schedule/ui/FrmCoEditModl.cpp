// The working schedule editor: head panel, switches, work classes, colours.
#include "schedule/ui/FrmCoEditModl.h"

#include "schedule/model/StandardDays.h"
#include "schedule/model/TaskTree.h"

#include "foundation/Colors.h"
#include "foundation/IniFile.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace zq {

using namespace sched;

namespace {

void Colour(QLabel *label, TColor color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, PaletteColor(int32_t(color)));
    label->setPalette(pal);
    label->setAutoFillBackground(true);
}

} // namespace

TFrmCoEditModl::TFrmCoEditModl(QWidget *owner)
    : TFrmCoEditBase(owner)
{
    setObjectName(QStringLiteral("FrmCoEditModl"));
    CreateInfoPanel();
    CreateModlCommands();
}

QLabel *TFrmCoEditModl::InfoField(const QString &caption, const char *name, int row, int col)
{
    auto *grid = static_cast<QGridLayout *>(PnlInfo->layout());
    grid->addWidget(CaptionPanel(caption, PnlInfo), row, col);
    QLabel *value = ValuePanel(PnlInfo, name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(
        value->fontMetrics().horizontalAdvance(QStringLiteral("9999年12月31日")));
    grid->addWidget(value, row, col + 1);
    return value;
}

std::pair<QLabel *, QLabel *> TFrmCoEditModl::InfoPair(const QString &caption, const char *first,
                                                       const char *second, int row, int col)
{
    QLabel *a = InfoField(caption, first, row, col);
    auto *grid = static_cast<QGridLayout *>(PnlInfo->layout());
    grid->removeWidget(a);
    auto *both = new QWidget(PnlInfo);
    auto *layout = new QHBoxLayout(both);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLabel *b = ValuePanel(both, second);
    b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    a->setParent(both);
    a->setMinimumWidth(0);
    layout->addWidget(a, 1);
    layout->addWidget(b, 1);
    grid->addWidget(both, row, col + 1);
    return {a, b};
}

void TFrmCoEditModl::CreateInfoPanel()
{
    PnlInfo = new QWidget(PnlRight);
    PnlInfo->setObjectName(QStringLiteral("PnlInfo"));
    auto *grid = new QGridLayout(PnlInfo);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(1);
    LblCoKojiName = InfoField(QStringLiteral("工事名称"), "LblCoKojiName", 0, 0);
    LblCoKojiName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->removeWidget(LblCoKojiName);
    grid->addWidget(LblCoKojiName, 0, 1, 1, 7);
    LblCoJigo = InfoField(QStringLiteral("事業区分"), "LblCoJigo", 1, 0);
    LblCoKubn = InfoField(QStringLiteral("工事区分"), "LblCoKubn", 2, 0);
    for (QLabel *l : {LblCoJigo, LblCoKubn})
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LblCoKokiJStt = InfoField(QStringLiteral("工期　自"), "LblCoKokiJStt", 1, 2);
    LblCoKokiJEnd = InfoField(QStringLiteral("工期　至"), "LblCoKokiJEnd", 2, 2);
    LblCoKokiJDay = InfoField(QStringLiteral("工期日数(至-自)"), "LblCoKokiJDay", 1, 4);
    LblCoKokiMDay = InfoField(QStringLiteral("工程表工期日数"), "LblCoKokiMDay", 2, 4);
    LblCoKojihi = InfoField(QStringLiteral("直接工事費(円)"), "LblCoKojihi", 1, 6);
    LblCoUkyuR = InfoField(QStringLiteral("雨休率(係数)"), "LblCoUkyuR", 2, 6);
    LblCoJunbi = InfoField(QStringLiteral("準備工(日数)"), "LblCoJunbi", 3, 0);
    LblCoAtoka = InfoField(QStringLiteral("後片付け工(日数)"), "LblCoAtoka", 3, 2);
    LblCoCalcDay = InfoField(QStringLiteral("算定式による日数"), "LblCoCalcDay", 3, 4);
    LblCoResult = InfoField(QStringLiteral("判定 ≫≫≫≫≫"), "LblCoResult", 3, 6);
    LblCoResult->setAlignment(Qt::AlignCenter);
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);
    auto *rightLayout = qobject_cast<QVBoxLayout *>(PnlRight->layout());
    rightLayout->insertWidget(0, PnlInfo);
}

void TFrmCoEditModl::CreateModlCommands()
{
    MIKojiProperty->setText(QStringLiteral("工事情報等入力..."));
    if (TBKojiProperty) {
        TBKojiProperty->setText(MIKojiProperty->text());
        TBKojiProperty->setToolTip(MIKojiProperty->text());
    }
    connect(MIKojiProperty, &QAction::triggered, this, [this] { EditAttributes(); });
    TBSetLnk = NewAction("TBSetLnk", QStringLiteral("工程の接続"), "link");
    TBDtEdt = NewAction("TBDtEdt", QStringLiteral("期間の調整"), "edit");
    TBDtAdd = NewAction("TBDtAdd", QStringLiteral("期間の追加"), "insert");
    TBDtDel = NewAction("TBDtDel", QStringLiteral("期間の削除"), "delete");
    ToolBarMenu->addSeparator();
    for (QAction *a : {TBSetLnk, TBDtEdt, TBDtAdd, TBDtDel})
        ToolBarMenu->addAction(a);
    connect(TBSetLnk, &QAction::triggered, this, [this] { MISetLnkClick(); });
    for (QAction *a : {TBDtEdt, TBDtAdd, TBDtDel})
        connect(a, &QAction::triggered, this, [a] { NotReady(a->text()); });
    MIExcelSimple = NewAction("MIExcelSimple", QStringLiteral("Excel出力(簡易版)"), "excel");
    MIRegist = NewAction("MIRegist", QStringLiteral("工程表登録"), "file-save-as");
    MIProvisional = NewAction("MIProvisional", QStringLiteral("暫定版データ読み込み"), "import");
    MIScheduleImport =
        NewAction("MIScheduleImport", QStringLiteral("工程表データ読み込み"), "import");
    MIMail = NewAction("MIMail", QStringLiteral("メールで提出"), "export");
    for (QAction *a : {MIExcelSimple, MIRegist, MIProvisional, MIScheduleImport, MIMail}) {
        MIFile->insertAction(MIClose, a);
        connect(a, &QAction::triggered, this, [a] { NotReady(a->text()); });
    }
    MIFile->insertSeparator(MIClose);
    // The schedule is printed through its workbook, whose writer this window lacks yet.
    for (QAction *a : {MIPrint, TBPrint, MIView, TBView})
        if (a)
            a->setVisible(false);
    for (QAction *a : {MIExcel, TBExcel})
        if (a)
            connect(a, &QAction::triggered, this, [] { NotReady(QStringLiteral("Excel出力")); });
}

bool TFrmCoEditModl::StartIdle()
{
    ShowWorkInfo = true;
    PlanRegistration = ProvisionalImport = ScheduleImport = MailSubmission = false;
    const QString ini = GetIniFileName(GetSystemID());
    if (QFileInfo::exists(ini)) {
        const TIniFile file(ini);
        const QString section = QStringLiteral("設定");
        PlanRegistration = file.ReadBool(section, QStringLiteral("工程表登録機能"), true);
        ProvisionalImport = file.ReadBool(section, QStringLiteral("暫定版読込"), false);
        ScheduleImport = file.ReadBool(section, QStringLiteral("工程表読込"), false);
        MailSubmission = file.ReadBool(section, QStringLiteral("メール提出機能"), false);
    }
    MIRegist->setVisible(PlanRegistration);
    MIProvisional->setVisible(ProvisionalImport);
    MIScheduleImport->setVisible(ScheduleImport);
    MIMail->setVisible(MailSubmission);
    const QString name = QStringLiteral("工事区分Ab.dat");
    const QString path = QDir(QFileInfo(ProgramFilePath()).absolutePath()).filePath(name);
    if (!QFileInfo::exists(path)) {
        Messages().Show(
            MsgKind::Error, MsgCaption(MsgKind::Error),
            QStringLiteral("工期判定用工事区分パラメータリスト(%1)ファイルが見つかりません。")
                .arg(name),
            MsgButtons::Ok, MsgAnswer::Ok);
        return false;
    }
    WorkClasses.LoadFromFile(path);
    PnlInfo->setVisible(ShowWorkInfo);
    return true;
}

void TFrmCoEditModl::ApplyColors(TDesignSpred *book)
{
    TFrmCoEditBase::ApplyColors(book);
    const struct
    {
        int index;
        TColor color;
        const char *name;
    } entries[] = {
        {46, GetColorFontPMemo(false), "システム色：印刷時メモ-フォント色"},
        {47, GetColorBackPMemo(false), "システム色：印刷時メモ-バック色"},
        {43, GetColorCoMemo(false), "システム色：メモ"},
        {45, GetColorCoNum(false), "システム色：数値"},
        {44, GetColorBackOnlyDisplay(false), "システム色：入力不可"},
        {48, GetColorCoRemainBack(), "システム色：設定残日数、雨休率の部分"},
        {49, GetColorCoRemainFont(), "システム色：設定残日数、雨休率の部分"},
        {50, GetColorBackOnlyDisplayDark(), "システム色：入力不可(無効状態)"},
    };
    for (const auto &e : entries)
        book->SetPaletteColor(e.index, int32_t(e.color), QString::fromUtf8(e.name));
}

void TFrmCoEditModl::SetTitle()
{
    TFrmCoEditBase::SetTitle();
    PnlHeadKoki->hide();
    PnlHead->hide();
    if (MIMorlaWeb)
        MIMorlaWeb->setVisible(false);
    for (QLabel *l :
         {LblCoKojiName, LblCoJigo, LblCoKubn, LblCoKokiJStt, LblCoKokiJEnd, LblCoKokiJDay})
        Colour(l, GetColorBackOnlyDisplay(false));
    for (QLabel *l : {LblCoKokiMDay, LblCoCalcDay, LblCoResult})
        Colour(l, GetColorCoPink());
    for (QLabel *l : {LblCoKojihi, LblCoJunbi, LblCoAtoka, LblCoUkyuR})
        Colour(l, GetColorCoYellow());
    TCoEditCore &core = Core();
    TXMLTag &doc = core.Doc;
    TXMLNode *mirror = doc.FindNode(doc.FindRoot(), {kMirrorBlock});
    QString name = doc.ReadString(mirror, QStringLiteral("工事名"));
    if (core.Revision > 0)
        name += LCMapStr(QStringLiteral("(変更 第%1回)").arg(core.Revision), kMapFullWidth);
    LblCoKojiName->setText(name);
    LblCoJigo->setText(doc.ReadString(mirror, QStringLiteral("事業区分")));
    LblCoKubn->setText(doc.ReadString(mirror, QStringLiteral("工事区分")));
    const auto date = [](const QDate &d) {
        return d.isValid()
                   ? QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day())
                   : QString();
    };
    const TCoScheduleInfo &info = core.Info;
    LblCoKokiJStt->setText(date(info.PeriodStart));
    LblCoKokiJEnd->setText(date(info.PeriodEnd));
    LblCoKokiJDay->setText(info.PeriodStart.isValid() && info.PeriodEnd.isValid()
                               ? QStringLiteral("%1 日    ").arg(info.ContractDays)
                               : QString());
    const QString cost = doc.ReadString(mirror, QStringLiteral("直接工事費"));
    LblCoKojihi->setText(cost.isEmpty() ? QString()
                                        : QStringLiteral("%1 円    ")
                                              .arg(FormatRoundValue(1, 0, 0, StrToFloatSafe(cost),
                                                                    QStringLiteral("#,##0"), 0)));
    const auto chainDays = [&doc](const QString &chain) {
        const QString days =
            doc.ReadString(FindTaskNodes(doc, chain, 4, nullptr), QStringLiteral("施工日数"));
        return days.isEmpty() ? QString() : QStringLiteral("%1 日    ").arg(StrToIntSafe(days));
    };
    LblCoJunbi->setText(chainDays(kPreparation));
    LblCoAtoka->setText(chainDays(kCleanup));
    LblCoUkyuR->setText(
        QStringLiteral("%1        ")
            .arg(FormatRoundValue(1, 2, 0,
                                  StrToFloatSafe(doc.ReadString(mirror, QStringLiteral("雨休率"))),
                                  QStringLiteral("#0"), 2)));
    AfterViewChange();
}

void TFrmCoEditModl::RecalcSchedule(int row)
{
    TFrmCoEditBase::RecalcSchedule(row);
    if (row >= 0)
        return;
    TCoEditCore &core = Core();
    TXMLNode *mirror = core.Doc.FindNode(core.Doc.FindRoot(), {kMirrorBlock});
    const int required = RequiredDays(
        core.Doc, StrToFloatSafe(core.Doc.ReadString(mirror, QStringLiteral("直接工事費"))));
    const TPeriodVerdict verdict = PeriodVerdict(core.Info.PlannedDays, required);
    LblCoKokiMDay->setText(core.Info.PlannedDays > 0
                               ? QStringLiteral("%1 日    ").arg(core.Info.PlannedDays)
                               : QString());
    LblCoCalcDay->setText(required > 0 ? QStringLiteral("%1 日    ").arg(required) : QString());
    LblCoResult->setText(verdict.Text);
    LblCoResult->setStyleSheet(verdict.Short ? QStringLiteral("color: red;") : QString());
}

void TFrmCoEditModl::showEvent(QShowEvent *event)
{
    TFrmCoEditBase::showEvent(event);
    if (!m_widthLoaded) {
        m_widthLoaded = true;
        LoadTreePanelWidth(GetRegistryKey());
    }
}

void TFrmCoEditModl::closeEvent(QCloseEvent *event)
{
    TFrmCoEditBase::closeEvent(event);
    if (event->isAccepted())
        SaveTreePanelWidth(GetRegistryKey());
}

void TFrmCoEditModl::LoadTreePanelWidth(const QString &key)
{
    const QString text = ReadLayoutValue(RegRoot::CurrentUser, key);
    if (text.isEmpty())
        return;
    TCSVList fields;
    fields.SetCSVText(text);
    QList<int> sizes = SplitterTree->sizes();
    if (sizes.size() != 2)
        return;
    const int total = sizes[0] + sizes[1];
    sizes[0] = std::max(320, fields.ReadInteger(0, 0));
    sizes[1] = std::max(total - sizes[0], 1);
    SplitterTree->setSizes(sizes);
}

void TFrmCoEditModl::SaveTreePanelWidth(const QString &key) const
{
    WriteLayoutValue(RegRoot::CurrentUser, key, QString::number(PnlTree->width()));
}

bool TFrmCoEditModl::EditAttributes()
{
    NotReady(QStringLiteral("工事情報等入力"));
    return false;
}

} // namespace zq
