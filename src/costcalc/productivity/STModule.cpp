#include "costcalc/productivity/STModule.h"

#include "calcsheets/SbtItem.h"
#include "controls/VstTree.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterCaches.h"
#include "foundation/DateUtil.h"
#include "foundation/Digest.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/NumberFormat.h"
#include "foundation/XMLTag.h"

#include <QScopeGuard>
#include <algorithm>

namespace zq {

using calcsheets::TSbtItem;

quint8 ForceModuleRebuild = 0;

namespace {

const QString kBlock = QStringLiteral("%blst_data");
const QString kAnswer = QStringLiteral("%blst_jyoken");
const QString kKey = QStringLiteral("%st_jmd5");
const QString kStatus = QStringLiteral("%st_jsts");
const QString kNew = QStringLiteral("NEW");
const QString kOrg = QStringLiteral("ORG");
const QString kAny = QStringLiteral("*");
const QString kNoAnswers = QStringLiteral("JNULL");

bool IsListMethod(const QString &method)
{
    return method == QLatin1String("1") || method == QLatin1String("2");
}

bool IsValueMethod(const QString &method)
{
    return method == QLatin1String("3") || method == QLatin1String("4");
}

TSbtItem *ItemOf(const TVstNode *node)
{
    return node ? node->DataAs<TSbtItem>() : nullptr;
}

TXMLNode *Block(TXMLTag &doc)
{
    return doc.ForceNode(doc.ForceRoot(), {kBlock});
}

TXMLNode *FindBlock(const TXMLTag &doc)
{
    TXMLNode *root = doc.FindRoot();
    return root ? doc.FindNode(root, {kBlock}) : nullptr;
}

// Every line followed by CR LF, as the key is made of it.
QString LinesText(const QStringList &lines)
{
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    return text;
}

QString MasterDbDate(TDbTblTool &tool)
{
    TTblADM adm(tool.Database);
    adm.Open();
    adm.SelectIndex(0);
    QString date;
    if (adm.FindKey({1})) {
        adm.ReadRecord();
        date = adm.GetString(adm.IndexOfField(QStringLiteral("ADMIDATE")));
    }
    adm.Close();
    return date;
}

} // namespace

QString ConditionStatusText(int status)
{
    switch (status) {
    case kStatusUnset:
        return QStringLiteral("積算条件を確認してください(未設定またはエラー)");
    case kStatusRecheck:
        return QStringLiteral("積算条件を確認してください(条件の再確認が必要)");
    case kStatusMasterChanged:
        return QStringLiteral("積算条件を確認してください(基準改定により条件の再確認が必要)");
    default:
        return QString();
    }
}

// ---------------------------------------------------------------- item fields

const TXMLTag &ItemSettings(const TSbtItem &item)
{
    return item.Body;
}

TXMLTag &ItemSettings(TSbtItem &item)
{
    return item.Body;
}

int ItemConditionStatus(const TSbtItem &item)
{
    return item.Err.FurtherCode;
}

void SetItemConditionStatus(TSbtItem &item, int status)
{
    item.Err.FurtherCode = status;
}

QString ItemProductivityStart(const TSbtItem &item)
{
    return item.StartDate;
}

void SetItemProductivityStart(TSbtItem &item, const QString &ymd)
{
    item.StartDate = ymd;
}

QString ItemPackageWorkId(const TSbtItem &item)
{
    return item.WorkText1;
}

void SetItemPackageWorkId(TSbtItem &item, const QString &id)
{
    item.WorkText1 = id;
}

// ---------------------------------------------------------------- answer index

void TAnsList::NewItem(int question, int answer, TTrMdlObj *node)
{
    m_items.push_back({question, answer, node});
}

void TAnsList::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(), [](const TAnsItem &a, const TAnsItem &b) {
        return a.Question != b.Question ? a.Question < b.Question : a.Answer < b.Answer;
    });
}

TTrMdlObj *TAnsList::Find(int question, int answer) const
{
    auto it = std::lower_bound(m_items.begin(), m_items.end(), std::pair{question, answer},
                               [](const TAnsItem &a, const std::pair<int, int> &k) {
                                   return a.Question != k.first ? a.Question < k.first
                                                                : a.Answer < k.second;
                               });
    return it != m_items.end() && it->Question == question && it->Answer == answer ? it->Node
                                                                                   : nullptr;
}

const TAnsList::TAnsItem *TAnsList::FindQuestion(int question) const
{
    auto it = std::lower_bound(m_items.begin(), m_items.end(), question,
                               [](const TAnsItem &a, int q) { return a.Question < q; });
    return it != m_items.end() && it->Question == question ? &*it : nullptr;
}

// ---------------------------------------------------------------- tree and lines

void AddStandardQuestions(TTrvMdl &tree, TMdlNode *root, const TRecMBA *standard)
{
    if (!standard)
        return;
    TMdlNode *question = nullptr;
    qint32 previous = 0;
    bool first = true;
    for (int i = 0; i < standard->Conditions.Count(); ++i) {
        const TRecMBJ *r = standard->Conditions.GetItem(i);
        const QString kind = r->Str(mbjQUESTIONKIND);
        const QString method = r->Str(mbjINPUTMETHOD);
        const QString mandatory = r->Str(mbjHISSUSENTAKU);
        const Extended value = r->Flt(mbjANSWERNUM);
        const QString standardValue = r->Str(mbjSTANDARDVALUE);
        const QString minimum = r->Str(mbjMINVALUE);
        const QString maximum = r->Str(mbjMAXVALUE);
        const qint32 no = r->Int(mbjQUESTIONNO);
        if (first || no != previous) {
            question = tree.AddItem(root, 1, qint16(no), kind, method, mandatory,
                                    r->Str(mbjQUESTIONJYOKEN), {}, r->Str(mbjQUESTIONNAME), {},
                                    value, standardValue, minimum, maximum);
            if (method == QLatin1String("2"))
                tree.AddItem(question, 2, 0, kind, method, {}, {}, {}, QStringLiteral("計上しない"),
                             {}, 0, {}, {}, {});
        }
        first = false;
        previous = no;
        tree.AddItem(question, 2, qint16(r->Int(mbjANSWERNO)), kind, method, mandatory,
                     r->Str(mbjANSWERJYOKEN), r->Str(mbjSEKOUTANKACODE), r->Str(mbjANSWERNAME),
                     NoneToEmpty(r->Str(mbjTANI)), value, standardValue, minimum, maximum);
    }
}

QStringList AnswerLines(const TTrvMdl &tree, QStringList *multiNames)
{
    QStringList lines;
    for (const TTrMdlObj *a : tree.SelectedAnswerNodes()) {
        const int q = a->Parent ? a->Parent->Number : 0;
        if (IsListMethod(a->InputMethod)) {
            const QString standard = TrimChars(a->StandardValue, kBlanks);
            lines << (standard.isEmpty() ? QString::asprintf("!J%.2d=%d", q, int(a->Number))
                                         : QString::asprintf("!J%.2d=", q) + a->StandardValue);
            lines << QString::asprintf("!DJ%.2d=%d", q, int(a->Number));
            if (multiNames && a->InputMethod == QLatin1String("2"))
                multiNames->append(QString::asprintf("dj%.2d", q));
        } else if (IsValueMethod(a->InputMethod) && !a->Name.isEmpty()) {
            lines << QString::asprintf("!J%.2d=", q) + a->Name;
            lines << QString::asprintf("!DJ%.2d=", q) + a->Name;
        }
    }
    return lines;
}

// ---------------------------------------------------------------- module

QString TSTModule::HeaderLine() const
{
    return QStringLiteral("'%1/%2").arg(m_adminDate, m_applyYmd);
}

void TSTModule::Execute(ISTSheet &form, TDbTblTool &tool, const QString &applyYmd, bool interactive,
                        TVstNode *node, TVstTree &view, TRPItems *variables)
{
    m_form = &form;
    m_view = &view;
    m_applyYmd = applyYmd;
    m_rebuilt = 0;
    {
        TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
        attributes->First();
        if (!attributes->Eof()) {
            attributes->ReadRecord();
            m_systemKubn = GyomuKbnGroup(attributes->GetSmallint(atwSystemKubn));
            m_jichitaiCode = attributes->GetString(atwJichitaiCode);
            GetSekoChiku(&*attributes, m_chiku);
        }
    }
    m_adminDate = MasterDbDate(tool);
    RunConditions(tool, node, variables, interactive);
}

void TSTModule::RunConditions(TDbTblTool &tool, TVstNode *node, TRPItems *variables,
                              bool interactive)
{
    TSbtItem *row = ItemOf(node);
    if (!row)
        return;
    // A run that cannot show a dialog works on a tree of its own.
    std::unique_ptr<ISTConditionDialog> dialog =
        interactive && DialogFactory ? DialogFactory(*row) : nullptr;
    TTrvMdl ownTree;
    TTrvMdl &tree = dialog ? dialog->Tree() : ownTree;
    tree.Clear();
    QString key = BuildConditionTree(tree, node, variables, tool);
    if (ForceModuleRebuild)
        key = kAny;

    int status = ItemConditionStatus(*row);
    const auto rebuild = [&] {
        if (ClearSubRows(node)) {
            Rebuild(tree, node, key, tool);
            m_rebuilt = 1;
        }
    };
    if (!dialog) {
        status = 0;
        const int check = CheckAnswers(tree, BatchRecalc && key == kNew ? kAny : key);
        if (check == 2 || (check == 3 && BatchRecalc))
            rebuild();
        if (check == 0 && key == kNew)
            status = kStatusUnset;
        else if (check == 3)
            status = kStatusRecheck;
    } else if (dialog->ShowModal() == 1) {
        if (BusyCursor)
            BusyCursor(true);
        const auto restore = qScopeGuard([this] {
            if (BusyCursor)
                BusyCursor(false);
        });
        if (key == kNew || key == kOrg)
            key.clear();
        status = 0;
        const int check = CheckAnswers(tree, key);
        const bool shift = ShiftHeld && ShiftHeld();
        if (check == 2 || (check != 1 && shift))
            rebuild();
        if (check == 3)
            status = kStatusUnset;
    }
    SetItemConditionStatus(*row, status);
    TXMLTag &doc = ItemSettings(*row);
    doc.WriteString(Block(doc), QString::number(status), kStatus);
}

QString TSTModule::ReadStartYmd(const TSbtItem &row)
{
    const TXMLTag &doc = ItemSettings(row);
    TXMLNode *block = FindBlock(doc);
    return block ? doc.ReadString(block, QStringLiteral("%st_symd")) : QString();
}

QString TSTModule::BuildConditionTree(TTrvMdl &tree, TVstNode *node, TRPItems *variables,
                                      TDbTblTool &tool)
{
    TSbtItem &row = *ItemOf(node);
    tree.SetMode(2);
    QString date = ReadStartYmd(row);
    if (date.isEmpty())
        date = ToMasterYmd(m_applyYmd);
    const QString code = row.Sub.Code;
    QString start;
    GetBugakStartYmd(tool, qint16(m_systemKubn), m_jichitaiCode, code, date, start);
    SetItemProductivityStart(row, start);
    const TRecMBA *standard =
        start.isEmpty() ? nullptr
                        : GetBugakStandard(tool, qint16(m_systemKubn), m_jichitaiCode, code, start);
    SetItemPackageWorkId(row, standard ? standard->Str(mbaMSPWRKID) : QString());
    TMdlNode *root =
        tree.AddItem(nullptr, 0, -1, {}, {}, {}, {}, {}, row.Sub.Name, {}, 0, {}, {}, {});
    AddStandardQuestions(tree, root, standard);

    const TXMLTag &doc = ItemSettings(row);
    TXMLNode *block = FindBlock(doc);
    QString key = block ? doc.ReadString(block, kKey) : QString();
    if (key.isEmpty() && (!block || !doc.FindNode(block, {kAnswer})))
        key = kNoAnswers;
    RestoreAnswers(tree, row, variables);
    tree.Reevaluate(nullptr);
    return key;
}

void TSTModule::RestoreAnswers(TTrvMdl &tree, const TSbtItem &row, TRPItems *variables)
{
    TAnsList answers;
    for (const auto &o : tree.Objects())
        if (o->Kind == 2 && o->Parent)
            answers.NewItem(o->Parent->Number, o->Number, o.get());
    answers.Sort();

    const TXMLTag &doc = ItemSettings(row);
    if (TXMLNode *block = FindBlock(doc)) {
        for (TXMLNode *n = doc.GetNode(block, {kAnswer}); n; n = doc.NextNode(n)) {
            TTrMdlObj *a = answers.Find(doc.ReadInteger(n, QStringLiteral("%st_j")),
                                        doc.ReadInteger(n, QStringLiteral("%st_a")));
            if (!a)
                continue;
            a->Selected = true;
            if (IsValueMethod(a->InputMethod))
                a->Name = doc.ReadString(n, QStringLiteral("%st_value"));
        }
    }
    if (!variables)
        return;
    // Answers preset by the parent row's standard.
    for (const auto &q : tree.Objects()) {
        if (q->Kind != 1)
            continue;
        const TRPItem *v = variables->FindName(QString::asprintf("%%J%.2d", int(q->Number)), false);
        if (!v)
            continue;
        TTrMdlObj *one = answers.Find(q->Number, 1);
        if (one && IsValueMethod(one->InputMethod)) {
            QString text;
            TRPCore::ValueText(v, text);
            one->Selected = true;
            one->Name = text;
            continue;
        }
        const int n = int(
            std::trunc(v->Value.IsText() ? StrToFloatSafe(v->Value.Text()) : v->Value.Number()));
        TTrMdlObj *chosen = answers.Find(q->Number, n);
        if (!chosen)
            continue;
        if (q->InputMethod == QLatin1String("1")) {
            for (TTrMdlObj *a : q->Children)
                a->Selected = false;
        } else if (q->InputMethod == QLatin1String("2")) {
            if (n == 0) {
                for (TTrMdlObj *a : q->Children)
                    a->Selected = false;
            } else {
                for (TTrMdlObj *a : q->Children)
                    if (a->Number == 0) {
                        a->Selected = false;
                        break;
                    }
            }
        }
        chosen->Selected = true;
    }
}

int TSTModule::CheckAnswers(TTrvMdl &tree, const QString &key)
{
    if (key == kNew || key == kOrg)
        return 0;
    tree.SetShowAll(0);
    const QStringList lines = QStringList{HeaderLine()} + AnswerLines(tree);
    int result = tree.AllAnswered() ? 0 : 3;
    if (result != 3)
        result = key.isEmpty() || key != MD5String(LinesText(lines)) ? 2 : 0;
    if (result == 3 && key == kNoAnswers)
        result = 1;
    return result;
}

bool TSTModule::ClearSubRows(TVstNode *node)
{
    if (!node || node->ChildCount() == 0)
        return true;
    if (m_view)
        m_view->BeginUpdate();
    const auto end = qScopeGuard([this] {
        if (m_view)
            m_view->EndUpdate();
    });
    while (node->ChildCount() > 0)
        m_form->DeleteItem(node->Child(node->ChildCount() - 1));
    return true;
}

void TSTModule::Rebuild(TTrvMdl &tree, TVstNode *node, QString &key, TDbTblTool &tool)
{
    TSbtItem &row = *ItemOf(node);
    TXMLTag &doc = ItemSettings(row);
    TXMLNode *block = Block(doc);
    const auto hasAnswers = std::any_of(tree.Objects().begin(), tree.Objects().end(),
                                        [](const auto &o) { return o->Kind == 2; });
    if (hasAnswers)
        while (TXMLNode *n = doc.GetNode(block, {kAnswer}))
            doc.DeleteNode(n);

    QStringList lines{HeaderLine()};
    QString summary;
    for (const TTrMdlObj *a : tree.SelectedAnswerNodes()) {
        const TTrMdlObj *q = a->Parent;
        TXMLNode *n = doc.AddNode(block, {kAnswer});
        doc.WriteInteger(n, q ? q->Number : 0, QStringLiteral("%st_j"));
        doc.WriteStringOrDelete(n, q ? q->Name : QString(), QStringLiteral("%st_jname"));
        doc.WriteStringOrDelete(n, q ? q->QuestionKind : QString(), QStringLiteral("%st_jkind"));
        doc.WriteStringOrDelete(n, q ? q->InputMethod : QString(), QStringLiteral("%st_jtype"));
        doc.WriteStringOrDelete(n, q ? q->HissuSentaku : QString(), QStringLiteral("%st_jslct"));
        doc.WriteInteger(n, a->Number, QStringLiteral("%st_a"));
        doc.WriteStringOrDelete(n, IsListMethod(a->InputMethod) ? a->Name : QString(),
                                QStringLiteral("%st_aname"));
        doc.WriteStringOrDelete(n, a->Tani, QStringLiteral("%st_atani"));
        doc.WriteString(n,
                        IsListMethod(a->InputMethod)
                            ? FormatFloatPattern(QStringLiteral("0.########"), a->AnswerNum)
                            : a->Name,
                        QStringLiteral("%st_value"));
        if (!a->Name.isEmpty()) {
            if (!summary.isEmpty())
                summary += QLatin1Char(' ');
            summary += a->Name + a->Tani;
        }
    }
    lines += AnswerLines(tree);
    row.Sub.Kika = summary;
    node->SetText(AppendSlashNote(row.Sub.Name, summary));
    key = MD5String(LinesText(lines));
    doc.WriteStringOrDelete(block, key, kKey);

    const TRecMBA *standard = ItemProductivityStart(row).isEmpty()
                                  ? nullptr
                                  : GetBugakStandard(tool, qint16(m_systemKubn), m_jichitaiCode,
                                                     row.Sub.Code, ItemProductivityStart(row));
    if (standard) {
        row.Sub.Tani = standard->Str(mbaBUGAKARITANI);
        row.Sub.PerAnsr = row.Sub.PerSury =
            FormatFloatPattern(QStringLiteral("0.########"), standard->Flt(mbaTANIATARINUM));
    }
}

} // namespace zq
