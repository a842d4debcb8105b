/*
 * Turns the answers to a work item's conditions into its lower rows. Execute loads the
 * municipality, dates and area that later steps share as members. RunConditions then builds a
 * question tree from the productivity standard, restores the stored answers, and compares a digest
 * of them with the stored key. When they differ, Rebuild stores the answers, evaluates them as
 * variables and constants, and creates component rows or selects a package. Component rows with a
 * standard of their own go through RunConditions again without a dialog, so one call can fill a
 * whole subtree.
 */
#include "costcalc/productivity/STModule.h"

#include "costcalc/PackageBlock.h"
#include "costcalc/productivity/L4Module.h"
#include "costcalc/productivity/SPModule.h"
#include "database/DbTypes.h"
#include "database/MasterTables.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/KikaiSonryo.h"
#include "formula/rules/TankaList.h"
#include "foundation/RegExp.h"
#include <QRegularExpression>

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

// Nonzero makes RunConditions replace the stored key by "*", which equals no digest, so a fully
// answered row is rebuilt even when its answers are unchanged.
quint8 ForceModuleRebuild = 0;
quint8 ForceNameRefresh = 0;
quint8 PriceRefreshRecalc = 0;

namespace {

const QString kBlock = QStringLiteral("%blst_data");
const QString kAnswer = QStringLiteral("%blst_jyoken");
const QString kKey = QStringLiteral("%st_jmd5");
const QString kStatus = QStringLiteral("%st_jsts");
// For "NEW" and "ORG" CheckAnswers returns 0 without looking at the answers; RunConditions has to
// swap or clear them to get a real check.
const QString kNew = QStringLiteral("NEW");
const QString kOrg = QStringLiteral("ORG");
const QString kAny = QStringLiteral("*");
// Stands in for an empty key when the row has no stored answers either. It lets CheckAnswers tell
// a row never answered from one whose answers have become incomplete.
const QString kNoAnswers = QStringLiteral("JNULL");

// Methods whose answer is picked from a list: "1" keeps one choice, "2" allows several.
bool IsListMethod(const QString &method)
{
    return method == QLatin1String("1") || method == QLatin1String("2");
}

// Methods whose answer is a typed value, which is held in the answer node's Name.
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

// The reading counterpart of Block: it gives nullptr when the body has no root or no settings
// block.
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

// Field numbers of components (M_BUGAK), constants (M_BUGAT) and names (M_MEISYO).
enum TMbkField {
    // Two runs of columns are reached by offset: mbkVZZ + 1 to + 5 are 15 to 19, and mbkKIKAIH01 +
    // 0 to + 14 are 20 to 34, ending just before mbkPJYOKEN. A number inserted between them would
    // shift these reads.
    mbkCODE = 5,
    mbkJYUN,
    mbkNAME,
    mbkTANI,
    mbkINPUTTANKA,
    mbkTANKAHOSEI,
    mbkMARUME,
    mbkSURYO,
    mbkKANRIHIKUBN,
    mbkVZZ,
    mbkKIKAIH01 = 20,
    mbkPJYOKEN = 35
};
enum TMbtField {
    mbtTEISUNO = 5,
    mbtQUESTIONJYOKEN = 7,
    mbtANSWERJYOKEN = 10,
    mbtCODE,
    mbtVALUE = 13,
    mbtSIKIFLAG = 17,
    mbtSIKI,
    mbtMARUME
};

// "J", "DJ" or "T" and digits, in either case.
bool IsModuleVarName(const QString &text)
{
    // Anchored at both ends, so "J01" and "dj3" match, but "J01+1" and "XJ01" do not.
    return RegExpTest(text, QStringLiteral("^(J|DJ|T)[0-9]+$"), reIgnoreCase);
}

// Constant names are looked up in half-width capitals.
QString FoldName(const QString &name)
{
    return FoldCodeName(name);
}

// "dj%.2d" of every question with several answers.
QStringList MultiAnswerNames(const TTrvMdl &tree)
{
    QStringList names;
    // Called for the names alone; the lines it returns are dropped.
    AnswerLines(tree, &names);
    return names;
}

// This date becomes part of the header line and so of the digest: when it changes, a stored key no
// longer matches. Without a record the date is empty.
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
    // Any other status, 0 among them, has no message.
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

// The status lives in the item's error record; RunConditions also writes it into the settings
// block.
int ItemConditionStatus(const TSbtItem &item)
{
    return item.Err.FurtherCode;
}

void SetItemConditionStatus(TSbtItem &item, int status)
{
    item.Err.FurtherCode = status;
}

// BuildConditionTree stores the start date of the standard it found here, and Rebuild looks the
// same standard up with it. Empty means no standard.
QString ItemProductivityStart(const TSbtItem &item)
{
    return item.StartDate;
}

void SetItemProductivityStart(TSbtItem &item, const QString &ymd)
{
    item.StartDate = ymd;
}

// Selects the package tables in ChoosePackage; empty leads to the common ones.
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
    // Appends without keeping order, so Sort has to run before the next search.
    m_items.push_back({question, answer, node});
}

void TAnsList::Sort()
{
    // Stable, so among entries of equal question and answer the first one added is also the one
    // Find returns.
    std::stable_sort(m_items.begin(), m_items.end(), [](const TAnsItem &a, const TAnsItem &b) {
        return a.Question != b.Question ? a.Question < b.Question : a.Answer < b.Answer;
    });
}

// A binary search by question and then answer, which needs the list sorted. It returns nullptr
// when the exact pair is missing.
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

// Gives the entry with the lowest answer number of the question. The pointer leads into the list
// itself, so it should not be kept across changes to the list.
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
    // Needed because previous starts at 0: a first question numbered 0 would otherwise look like a
    // repeat, and no question node would exist for its answers.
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
        // A new question starts where the number changes from the record before, so records of one
        // question must be adjacent. Records (1,1), (1,2), (2,1) give question 1 with two answers
        // and question 2 with one.
        if (first || no != previous) {
            question = tree.AddItem(root, 1, qint16(no), kind, method, mandatory,
                                    r->Str(mbjQUESTIONJYOKEN), {}, r->Str(mbjQUESTIONNAME), {},
                                    value, standardValue, minimum, maximum);
            // A question with several answers gets an extra answer numbered 0 for "none of them",
            // which RestoreAnswers treats specially.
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
    // A list answer gives its standard value, or its number when that is blank, as J and its
    // number as DJ. Answer 2 of question 3 with standard value 1.5 gives "!J03=1.5" and "!DJ03=2";
    // without one both lines end in 2. A typed value goes into both lines, and an empty one gives
    // none.
    for (const TTrMdlObj *a : tree.SelectedAnswerNodes()) {
        const int q = a->Parent ? a->Parent->Number : 0;
        if (IsListMethod(a->InputMethod)) {
            const QString standard = TrimChars(a->StandardValue, kBlanks);
            lines << (standard.isEmpty() ? QString::asprintf("!J%.2d=%d", q, int(a->Number))
                                         : QString::asprintf("!J%.2d=", q) + a->StandardValue);
            lines << QString::asprintf("!DJ%.2d=%d", q, int(a->Number));
            // The name is added once per chosen answer, so it can occur more than once.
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
    // Opens the text that is digested, so a new master date or another application date makes a
    // stored key differ even when the answers are the same.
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
        // Its own scope returns the pooled table before the conditions run. Without an attribute
        // record the members keep the values they had before.
        TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
        attributes->First();
        if (!attributes->Eof()) {
            attributes->ReadRecord();
            m_systemKubn = GyomuKbnGroup(attributes->GetSmallint(atwSystemKubn));
            m_jichitaiCode = attributes->GetString(atwJichitaiCode);
            GetSekoChiku(&*attributes, m_chiku);
        }
    }
    // Read before RunConditions, since HeaderLine and so the digest depend on it.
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
    // With a dialog its tree is filled directly, so what the user changes there is what gets
    // checked after ShowModal.
    TTrvMdl &tree = dialog ? dialog->Tree() : ownTree;
    tree.Clear();
    QString key = BuildConditionTree(tree, node, variables, tool);
    if (ForceModuleRebuild)
        key = kAny;

    // Starts from the present status, which remains when the dialog is closed without confirming.
    int status = ItemConditionStatus(*row);
    // Clears the old lower rows and then builds new ones. Rebuild also replaces key by the new
    // digest.
    const auto rebuild = [&] {
        if (ClearSubRows(node)) {
            Rebuild(tree, node, key, tool);
            m_rebuilt = 1;
        }
    };
    if (!dialog) {
        status = 0;
        // In a batch recalculation a new row is checked as "*", because "NEW" itself would end the
        // check with 0 and leave the row unbuilt.
        const int check = CheckAnswers(tree, BatchRecalc && key == kNew ? kAny : key);
        // A batch also rebuilds from incomplete answers; the row then still gets the recheck
        // status below.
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
        // Confirming the dialog ends the special state. The empty key makes CheckAnswers return 2
        // as soon as all questions are answered.
        if (key == kNew || key == kOrg)
            key.clear();
        status = 0;
        const int check = CheckAnswers(tree, key);
        const bool shift = ShiftHeld && ShiftHeld();
        // Holding Shift forces a rebuild even when the digest matches or answers are missing.
        // Result 1, a row with no stored answers, is the exception.
        if (check == 2 || (check != 1 && shift))
            rebuild();
        // Missing answers count as unset here, after the user has seen the questions, but as a
        // recheck in a run without a dialog.
        if (check == 3)
            status = kStatusUnset;
    }
    // Written to the item field and to the settings block, so both must change together.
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
    // A start date stored in the settings goes before the application date when the standard is
    // looked up.
    QString date = ReadStartYmd(row);
    if (date.isEmpty())
        date = ToMasterYmd(m_applyYmd);
    const QString code = row.Sub.Code;
    QString start;
    GetBugakStartYmd(tool, qint16(m_systemKubn), m_jichitaiCode, code, date, start);
    // Set even when empty, so a row whose standard is gone does not keep an old start date.
    SetItemProductivityStart(row, start);
    const TRecMBA *standard =
        start.isEmpty() ? nullptr
                        : GetBugakStandard(tool, qint16(m_systemKubn), m_jichitaiCode, code, start);
    SetItemPackageWorkId(row, standard ? standard->Str(mbaMSPWRKID) : QString());
    TMdlNode *root =
        tree.AddItem(nullptr, 0, -1, {}, {}, {}, {}, {}, row.Sub.Name, {}, 0, {}, {}, {});
    // Without a standard nothing is added, and the tree consists of the root alone.
    AddStandardQuestions(tree, root, standard);

    const TXMLTag &doc = ItemSettings(row);
    TXMLNode *block = FindBlock(doc);
    QString key = block ? doc.ReadString(block, kKey) : QString();
    // An empty key with stored answers stays empty and leads to a rebuild when all is answered;
    // without any it becomes "JNULL".
    if (key.isEmpty() && (!block || !doc.FindNode(block, {kAnswer})))
        key = kNoAnswers;
    RestoreAnswers(tree, row, variables);
    // Runs after the answers are restored, since the conditions of later questions can depend on
    // them.
    tree.Reevaluate(nullptr);
    return key;
}

void TSTModule::RestoreAnswers(TTrvMdl &tree, const TSbtItem &row, TRPItems *variables)
{
    TAnsList answers;
    // Kind 2 marks answers and kind 1 questions. Each answer is indexed by its question's number
    // and its own.
    for (const auto &o : tree.Objects())
        if (o->Kind == 2 && o->Parent)
            answers.NewItem(o->Parent->Number, o->Number, o.get());
    answers.Sort();

    const TXMLTag &doc = ItemSettings(row);
    if (TXMLNode *block = FindBlock(doc)) {
        for (TXMLNode *n = doc.GetNode(block, {kAnswer}); n; n = doc.NextNode(n)) {
            TTrMdlObj *a = answers.Find(doc.ReadInteger(n, QStringLiteral("%st_j")),
                                        doc.ReadInteger(n, QStringLiteral("%st_a")));
            // A stored answer that the present standard no longer offers is dropped from the
            // selection.
            if (!a)
                continue;
            a->Selected = true;
            if (IsValueMethod(a->InputMethod))
                a->Name = doc.ReadString(n, QStringLiteral("%st_value"));
        }
    }
    // The presets come second, so a value from the parent row overrides the stored answer.
    if (!variables)
        return;
    // Answers preset by the parent row's standard.
    for (const auto &q : tree.Objects()) {
        if (q->Kind != 1)
            continue;
        // The doubled percent sign gives a single one: question 3 looks for "%J03", the form that
        // RunChildConditions writes.
        const TRPItem *v = variables->FindName(QString::asprintf("%%J%.2d", int(q->Number)), false);
        if (!v)
            continue;
        // A question for a typed value has its answer under number 1; it takes the variable's text
        // as it is instead of an answer number.
        TTrMdlObj *one = answers.Find(q->Number, 1);
        if (one && IsValueMethod(one->InputMethod)) {
            QString text;
            TRPCore::ValueText(v, text);
            one->Selected = true;
            one->Name = text;
            continue;
        }
        // The value is an answer number, cut toward zero: 2.9 selects answer 2.
        const int n = int(std::trunc(v->Value().IsText() ? StrToFloatSafe(v->Value().Text())
                                                         : v->Value().Number()));
        TTrMdlObj *chosen = answers.Find(q->Number, n);
        // A number the question does not offer leaves its stored selection alone.
        if (!chosen)
            continue;
        if (q->InputMethod == QLatin1String("1")) {
            for (TTrMdlObj *a : q->Children)
                a->Selected = false;
        } else if (q->InputMethod == QLatin1String("2")) {
            // Answer 0 means none of them, so it clears all the others; any other number clears
            // just answer 0 and is added to the choices already made.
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

// Gives 0 when nothing has to be done, 1 when a row without stored answers is still incomplete, 2
// when the answers are complete but differ from the key, and 3 when answers are missing.
int TSTModule::CheckAnswers(TTrvMdl &tree, const QString &key)
{
    if (key == kNew || key == kOrg)
        return 0;
    tree.SetShowAll(0);
    // Must be put together exactly as in Rebuild, from the header and the answer lines in the same
    // order; any difference would make each check end in a rebuild.
    const QStringList lines = QStringList{HeaderLine()} + AnswerLines(tree);
    int result = tree.AllAnswered() ? 0 : 3;
    if (result != 3)
        result = key.isEmpty() || key != MD5String(LinesText(lines)) ? 2 : 0;
    // Incomplete answers on a row that had none before are no loss, so a run without a dialog
    // raises no status for them.
    if (result == 3 && key == kNoAnswers)
        result = 1;
    return result;
}

void DeleteLowerRows(ISTSheet &form, TVstTree *view, TVstNode *node)
{
    if (!node || node->ChildCount() == 0)
        return;
    if (view)
        view->BeginUpdate();
    // Ends the update on every path; without it an exception in a deletion would leave the view's
    // update open.
    const auto end = qScopeGuard([view] {
        if (view)
            view->EndUpdate();
    });
    // Takes the last child each time, so the loop ends only if DeleteItem really removes the node
    // from its parent.
    while (node->ChildCount() > 0)
        form.DeleteItem(node->Child(node->ChildCount() - 1));
}

bool TSTModule::ClearSubRows(TVstNode *node)
{
    DeleteLowerRows(*m_form, m_view, node);
    // The result is true in each case, so the rebuild in RunConditions goes ahead whenever it is
    // called.
    return true;
}

void TSTModule::Rebuild(TTrvMdl &tree, TVstNode *node, QString &key, TDbTblTool &tool)
{
    TSbtItem &row = *ItemOf(node);
    TXMLTag &doc = ItemSettings(row);
    TXMLNode *block = Block(doc);
    // Stored answers are replaced only when the tree offers answers. If the standard was not
    // found, they stay in the row for a later run.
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
        // This number and "%st_a" are what RestoreAnswers searches by, with "%st_value" for typed
        // answers; the other fields describe the answer.
        doc.WriteInteger(n, q ? q->Number : 0, QStringLiteral("%st_j"));
        doc.WriteStringOrDelete(n, q ? q->Name : QString(), QStringLiteral("%st_jname"));
        doc.WriteStringOrDelete(n, q ? q->QuestionKind : QString(), QStringLiteral("%st_jkind"));
        doc.WriteStringOrDelete(n, q ? q->InputMethod : QString(), QStringLiteral("%st_jtype"));
        doc.WriteStringOrDelete(n, q ? q->HissuSentaku : QString(), QStringLiteral("%st_jslct"));
        doc.WriteInteger(n, a->Number, QStringLiteral("%st_a"));
        doc.WriteStringOrDelete(n, IsListMethod(a->InputMethod) ? a->Name : QString(),
                                QStringLiteral("%st_aname"));
        doc.WriteStringOrDelete(n, a->Tani, QStringLiteral("%st_atani"));
        // A list answer stores its numeric value with up to eight decimals, a typed one the text
        // itself.
        doc.WriteString(n,
                        IsListMethod(a->InputMethod)
                            ? FormatFloatPattern(QStringLiteral("0.########"), a->AnswerNum)
                            : a->Name,
                        QStringLiteral("%st_value"));
        // The summary joins each name with its unit: a typed 12 with unit m and an answer 有り give
        // "12m 有り". It becomes the row's 規格 and part of its label.
        if (!a->Name.isEmpty()) {
            if (!summary.isEmpty())
                summary += QLatin1Char(' ');
            summary += a->Name + a->Tani;
        }
    }
    lines += AnswerLines(tree);
    row.Sub.Kika = summary;
    node->SetText(AppendSlashNote(row.Sub.Name, summary));
    // The parameter is a reference, so the caller sees the new digest as well.
    key = MD5String(LinesText(lines));
    doc.WriteStringOrDelete(block, key, kKey);

    // Holds the engine, text constants, machine codes and price list of this one row, so a nested
    // rebuild of a child does not mix with it.
    TRebuildRun run;
    {
        TRPItems tokens;
        Extended result = 0;
        EvaluateModuleLines(run.E, lines, tokens, result);
        run.E.CollectAnswers(tokens);
    }
    run.MultiNames = MultiAnswerNames(tree);

    const TRecMBA *standard = StandardOf(tool, row.Sub.Code, ItemProductivityStart(row));
    if (standard) {
        // Unit and base quantity come from the standard; a TANISURYO component handled later can
        // still change the quantity.
        row.Sub.Tani = standard->Str(mbaBUGAKARITANI);
        row.Sub.PerAnsr = row.Sub.PerSury =
            FormatFloatPattern(QStringLiteral("0.########"), standard->Flt(mbaTANIATARINUM));
        // The constants come first, because child lines and component fields can refer to T
        // variables.
        AddConstants(run, *standard, tool);
        AddChildLinkLines(run.E, *standard, run.Children, QStringLiteral("D"));
        for (int i = 0; i < run.Children.Count(); ++i)
            EvaluateChildEntry(run.E, run.H, *run.Children.GetItem(i));
    }
    // The machines whose prices went into constants are listed on the row, comma separated in the
    // order they were evaluated, repeats included.
    if (!run.MachineCodes.isEmpty()) {
        row.Komk.Siki8Code = run.MachineCodes.join(QLatin1Char(','));
        doc.WriteString(block, row.Komk.Siki8Code, QStringLiteral("%st_siki8code"));
    }
    // A package row gets its lower rows from the chosen package, other rows from the standard's
    // components.
    if (standard && !IsSekoPCode(row.Sub.Code))
        AddComponents(run, *standard, node, tool);
    else if (standard)
        ChoosePackage(run, node, tool);

    // Accepts half-width and full-width brackets. The unit without its brackets is the key, so a
    // unit that is just "(T05)" becomes the text of constant T05, and one without such a constant
    // stays.
    static const QRegularExpression unitConstant(QStringLiteral("[（(]T[0-9][0-9]+[)）]"));
    if (unitConstant.match(row.Sub.Tani).hasMatch()) {
        QString name = row.Sub.Tani;
        for (const QChar c : {QChar(u'（'), QChar(u'('), QChar(u')'), QChar(u'）')})
            name.remove(c);
        auto it = run.Constants.find(FoldName(name));
        if (it != run.Constants.end())
            row.Sub.Tani = it->second;
    }
}

// ---------------------------------------------------------------- rebuild parts

const TRecMBA *TSTModule::StandardOf(TDbTblTool &tool, const QString &code,
                                     const QString &start) const
{
    return start.isEmpty()
               ? nullptr
               : GetBugakStandard(tool, qint16(m_systemKubn), m_jichitaiCode, code, start);
}

// Plain text comes back unchanged, while a variable name without a value gives "0", so "5" stays
// "5" and an unset J05 becomes "0".
QString TSTModule::VarValueText(TRPModule &engine, const QString &text)
{
    if (!IsModuleVarName(text))
        return text;
    const TRPItem *v = engine.FindVariable(text);
    if (!v)
        return QStringLiteral("0");
    QString out;
    TRPCore::ValueText(v, out);
    return out;
}

QString TSTModule::WrapRounding(const QString &formula, const QString &marume)
{
    return WrapModuleRounding(formula, marume);
}

bool TSTModule::EvalCondition(TRebuildRun &run, const QString &text, bool &usesMulti)
{
    return EvalPrefixedCondition(run.E, text, QStringLiteral("D"), &usesMulti, run.MultiNames);
}

void TSTModule::EvaluateLines(TRPModule &engine, const QStringList &lines)
{
    // The result and tokens are dropped; what counts is the variables the lines leave in the
    // engine.
    TRPItems tokens;
    Extended result = 0;
    EvaluateModuleLines(engine, lines, tokens, result);
}

void TSTModule::AddConstants(TRebuildRun &run, const TRecMBA &standard, TDbTblTool &tool)
{
    for (int i = 0; i < standard.Constants.Count(); ++i) {
        const TRecMBT *r = standard.Constants.GetItem(i);
        bool multiQ = false;
        bool multiA = false;
        // Both the question and the answer condition must hold. Either may involve a question with
        // several answers, which is noted separately.
        if (!EvalCondition(run, r->Str(mbtQUESTIONJYOKEN), multiQ) ||
            !EvalCondition(run, r->Str(mbtANSWERJYOKEN), multiA))
            continue;
        const int no = r->Int(mbtTEISUNO);
        const QString name = QString::asprintf("T%.2d", no);
        // A constant of several answers adds to its earlier value.
        const QString prefix = (multiQ || multiA) && run.E.FindVariable(name)
                                   ? QStringLiteral("(%1)+").arg(name)
                                   : QString();
        const QString target = QString::asprintf("!T%.2d=", no);
        const QString code = r->Str(mbtCODE);
        const QString formula = target + prefix + QLatin1Char('(') +
                                WrapRounding(r->Str(mbtSIKI), r->Str(mbtMARUME)) + QLatin1Char(')');
        QStringList lines;
        switch (StrToIntSafe(r->Str(mbtSIKIFLAG))) {
        case 1: {
            const QString f = TrimChars(r->Str(mbtSIKI), kBlanks);
            // A formula that is just the name of an undefined variable can mean a text constant.
            // Its text is then copied to this constant; if there is none either, nothing is set.
            if (!IsModuleVarName(f) || run.E.FindVariable(f)) {
                lines << formula;
            } else {
                auto it = run.Constants.find(FoldName(f));
                if (it != run.Constants.end())
                    run.Constants[FoldName(name)] = it->second;
            }
            break;
        }
        case 2:
            lines << formula;
            break;
        // The price of a machine. It is set without the prefix, so it replaces an earlier value
        // even for several answers.
        case 8:
            lines << target + FormatFloatPattern(QStringLiteral("0.########"),
                                                 MachinePrice(run, code, tool));
            run.MachineCodes << code;
            break;
        default:
            // A code is text and goes into run.Constants, not into the engine. Component codes and
            // the row's unit look it up there under its folded name.
            if (!code.isEmpty())
                run.Constants[FoldName(name)] = code;
            else
                lines << target + prefix + QLatin1Char('(') +
                             FormatFloatPattern(QStringLiteral("0.########"), r->Flt(mbtVALUE)) +
                             QLatin1Char(')');
        }
        // Evaluated at once, so that constants further down the list can use this one.
        if (!lines.isEmpty())
            EvaluateLines(run.E, lines);
    }
}

Extended TSTModule::MachinePrice(TRebuildRun &run, const QString &code, TDbTblTool &tool)
{
    // Built on the first machine price of the run and reused for the rest, as collecting it walks
    // through all rows of the sheet.
    if (!run.Prices) {
        run.Prices = std::make_unique<TFYTankaList>();
        const std::vector<TVstNode *> nodes =
            m_view ? m_view->GetAllItems() : std::vector<TVstNode *>();
        for (TVstNode *n : nodes) {
            const TSbtItem *item = ItemOf(n);
            // Takes rows with ISlt 1 and a priced code, each with its master price and the price
            // entered on the sheet.
            if (item && item->ISlt == 1 && IsPricedCode(item->Sub.Code))
                run.Prices->AddItem(item->Sub.Code, item->Sub.mstymd, item->Sub.Name,
                                    item->Sub.Kika, item->Sub.Tani, item->Sub.msttnk,
                                    StrToFloatSafe(item->Tanka[0].InpTnk));
        }
    }
    const TRecMME *name = FindName(tool, code);
    // A code without a names record has neither unit nor price here, so its price is 0.
    if (!name)
        return 0;
    // The master price for the work's area is passed on together with the sheet's prices, and
    // ResolveTanka settles the result.
    const Extended master = GetTanka(tool, code, name->Str(mmeVTANI), nullptr, m_chiku.ChikuKenCode,
                                     m_chiku.ChikuCode, m_applyYmd);
    return ResolveTanka(tool, code, m_applyYmd, name->Str(mmeVNAME), name->Str(mmeVKIKAKU),
                        name->Str(mmeVTANI), run.Prices.get(), master, 0);
}

const TRecMME *TSTModule::FindName(TDbTblTool &tool, const QString &code) const
{
    return FindNameRecord(tool, qint16(m_systemKubn), m_jichitaiCode, code,
                          ToMasterYmd(m_applyYmd));
}

void TSTModule::AddComponents(TRebuildRun &run, const TRecMBA &standard, TVstNode *node,
                              TDbTblTool &tool)
{
    TSbtItem &row = *ItemOf(node);
    const auto trimmed = [](const TRecMBK *r, int f) { return TrimChars(r->Str(f), kBlanks); };
    // Unlike VarValueText, any text is tried as a variable, and text that is none comes back as it
    // is.
    const auto valueOr = [&run](const QString &text) {
        const TRPItem *v = run.E.FindVariable(text);
        if (!v)
            return text;
        QString out;
        TRPCore::ValueText(v, out);
        return out;
    };
    // Summary keys that a component without quantity claims for itself.
    QStringList claimed;
    // A first pass over all components, because a key claimed by a later one must also count for
    // the earlier ones.
    for (int i = 0; i < standard.Components.Count(); ++i) {
        const TRecMBK *r = standard.Components.GetItem(i);
        if (trimmed(r, mbkSURYO).isEmpty() && !trimmed(r, mbkVZZ).isEmpty())
            claimed << trimmed(r, mbkVZZ);
    }
    const QString date = ToMasterYmd(m_applyYmd);
    for (int i = 0; i < standard.Components.Count(); ++i) {
        const TRecMBK *r = standard.Components.GetItem(i);
        const QString q = trimmed(r, mbkSURYO);
        if (q.isEmpty())
            continue;
        const bool qIsVariable = run.E.FindVariable(q) != nullptr;
        // Such a component describes the parent's quantity and creates no child. A variable sets
        // the base quantity, a plain number the row's Answer. Its condition is not evaluated.
        if (RegExpTest(r->Str(mbkCODE), QStringLiteral("^TANISURYO"), reIgnoreCase)) {
            if (qIsVariable)
                row.Sub.PerAnsr = row.Sub.PerSury = valueOr(q);
            else
                row.Answer = q;
            continue;
        }
        bool multi = false;
        if (!EvalCondition(run, r->Str(mbkPJYOKEN), multi))
            continue;
        TVstNode *childNode = m_form->InsertItem(node);
        TSbtItem &child = *ItemOf(childNode);
        TXMLTag &doc = ItemSettings(child);
        TXMLNode *block = Block(doc);
        child.ISlt = row.ISlt;
        child.Answer = valueOr(q);
        QString input;
        if (!trimmed(r, mbkINPUTTANKA).isEmpty()) {
            // The entered price is kept in the settings and also shown in brackets after the 規格
            // below.
            input = valueOr(trimmed(r, mbkINPUTTANKA));
            doc.WriteString(block, input, QStringLiteral("%st_inputtanka"));
        }
        if (!trimmed(r, mbkTANKAHOSEI).isEmpty()) {
            child.Komk.TankaHoseiKeisu = valueOr(trimmed(r, mbkTANKAHOSEI));
            doc.WriteString(block, child.Komk.TankaHoseiKeisu,
                            QStringLiteral("%st_tankahoseikeisu"));
        }
        if (!trimmed(r, mbkMARUME).isEmpty()) {
            child.Komk.TankaMarume = trimmed(r, mbkMARUME);
            doc.WriteString(block, child.Komk.TankaMarume, QStringLiteral("%st_tankamarume"));
        }
        const QString code = r->Str(mbkCODE);
        // The component's code may be the name of a text constant, so the answers can decide which
        // item it stands for. Without such a constant the code is used itself.
        auto mapped = run.Constants.find(FoldName(code));
        const QString g = mapped != run.Constants.end() ? mapped->second : code;
        QString k = r->Str(mbkKANRIHIKUBN);
        // "0" counts as no class of its own, so the class from the names master is used.
        if (k == QLatin1String("0"))
            k.clear();
        const QString machineHours = r->Str(mbkKIKAIH01);
        calcsheets::TMaterialData &sub = child.Sub;
        if (const TRecMME *name = FindName(tool, g)) {
            sub.Code = name->Str(mmeCCD);
            const QString kikaku = name->Str(mmeVKIKAKU);
            // For work items the 規格 joins the name, because Kika is where Rebuild puts the answer
            // summary of such a row.
            if (IsSekoCode(sub.Code)) {
                sub.Name = name->Str(mmeVNAME);
                if (!TrimChars(kikaku, kBlanks).isEmpty())
                    sub.Name += QLatin1Char(' ') + kikaku;
                sub.Kika.clear();
            } else {
                sub.Name = name->Str(mmeVNAME);
                sub.Kika = input.isEmpty() ? kikaku : kikaku + QStringLiteral("[%1]").arg(input);
            }
            sub.Tani = machineHours.isEmpty()
                           ? name->Str(mmeVTANI)
                           : GetKyoyoLabel(name->Str(mmeVTANI), VarValueText(run.E, machineHours),
                                           GetKikaiKubn2(tool, sub.Code, date));
            sub.kanrihikbn = k.isEmpty() ? name->Str(mmeCYOBI2) : k;
            sub.hoseitaiflg = name->Str(mmeCHOSEIFLG);
            doc.WriteString(block, sub.kanrihikbn, QStringLiteral("%st_kanrihi"));
            doc.WriteString(block, sub.hoseitaiflg, QStringLiteral("%st_hoseitaisyouflg"));
        } else {
            // Without a names record the row still appears, with the resolved code and the
            // component's own name.
            sub.Code = g;
            sub.Name = r->Str(mbkNAME);
            sub.Kika.clear();
        }
        childNode->SetText(AppendSlashNote(sub.Name, sub.Kika));
        sub.SagyoFlag = sub.DoshituFlag = sub.CyotatuFlag = sub.VolExistFlag = 0;
        sub.DoryoHenkaRitu.clear();
        sub.SiyoRitu.clear();
        sub.SekRenkeiFlag = 1;
        sub.ZairDist = GetCodeKind(sub.Code);
        doc.WriteString(block, r->Str(mbkVZZ), QStringLiteral("%st_zsflg"));
        for (int j = 1; j <= 5; ++j) {
            const QString key = QStringLiteral("%st_zs%1").arg(j);
            const QString v = r->Str(mbkVZZ + j);
            // A claimed key is removed from the child. If a component without quantity has mbkVZZ
            // "1" and this one has "1" in its third field, "%st_zs3" is deleted.
            if (claimed.contains(TrimChars(v, kBlanks)))
                doc.DeleteNode(block, {key});
            else
                doc.WriteString(block, v, key);
        }
        // The fields are numbered from 1 but the columns count from mbkKIKAIH01, so "%kikaih15"
        // comes from column 34.
        for (int j = 1; j <= 15; ++j)
            doc.WriteString(block, VarValueText(run.E, r->Str(mbkKIKAIH01 + j - 1)),
                            QStringLiteral("%kikaih%1").arg(j));
        sub.KikaiHosei01 = VarValueText(run.E, machineHours);
        // Kind 2 has conditions of its own. They run last, since the nested run reads the code,
        // name and settings written above.
        if (sub.ZairDist == 2)
            RunChildConditions(run, r, g, childNode, row, tool);
    }
}

void TSTModule::ChoosePackage(TRebuildRun &run, TVstNode *node, TDbTblTool &tool)
{
    TSbtItem &row = *ItemOf(node);
    // The package tables of the standard's work id, else the common ones.
    std::optional<QString> key;
    const QString id = ItemPackageWorkId(row);
    // An optional, because the empty string is itself a valid key, that of the common tables; no
    // value means neither table exists.
    if (!id.isEmpty() && tool.TableExists<TTblMSX>(id))
        key = id;
    else if (tool.TableExists<TTblMSX>(QString()))
        key = QString();
    bool written = false;
    if (key) {
        TPooledTable<TTblMSX> index(tool, key, true);
        TPooledTable<TTblMSP> packages(tool, key, true);
        index->SelectIndex(0);
        packages->SelectIndex(0);
        const QVariantList range{m_systemKubn, m_jichitaiCode, row.Sub.Code,
                                 ItemProductivityStart(row)};
        index->SetRange(range, range);
        // The table goes back to the pool afterwards, so its range must not stay set.
        const auto cancel = qScopeGuard([&index] { index->CancelRange(); });
        for (index->First(); !index->Eof(); index->Next()) {
            bool multi = false;
            // The first index record whose condition holds decides. The loop ends there even when
            // the package record is not found, and later matches are not tried.
            if (!EvalCondition(run, index->GetString(msxANSWERCODE), multi))
                continue;
            if (packages->FindKey(
                    {index->GetSmallint(msxSYSTEMKUBN), index->GetString(msxJICHITAICODE),
                     index->GetString(msxBUGAKARICODE), index->GetString(msxSTARTYMD),
                     index->GetString(msxQUITYMD), index->GetInteger(msxPACKAGENO)})) {
                TFieldRecord package(TableDefMSP());
                package.ReadFrom(*packages);
                // FillRows reads this block, so it has to be in the row first. The rows are
                // created here without being priced.
                WritePackageBlock(package, ItemSettings(row), run.E, run.Constants);
                TSPModule module;
                module.Setup(*m_form, m_view, tool, ToMasterYmd(m_applyYmd), m_jichitaiCode,
                             m_systemKubn);
                module.FillRows(node);
                written = true;
            }
            break;
        }
    }
    // Removes a package chosen by earlier answers, which would otherwise still be priced for the
    // new ones.
    if (!written) {
        TXMLTag &doc = ItemSettings(row);
        doc.DeleteNode(doc.ForceRoot(), {kPackageBlock});
    }
}

void TSTModule::RunChildConditions(TRebuildRun &run, const TRecMBK *component, const QString &g,
                                   TVstNode *childNode, const TSbtItem &row, TDbTblTool &tool)
{
    const QString order = TrimChars(component->Str(mbkJYUN), kBlanks);
    if (g.startsWith(QLatin1Char('K'))) {
        // A machine's standard takes its answers from the machine hours.
        THItem *entry = run.Children.Force(g, component->Str(mbkJYUN));
        QString start;
        GetBugakStartYmd(tool, qint16(m_systemKubn), m_jichitaiCode, g, ItemProductivityStart(row),
                         start);
        // A machine without a start date of its own is looked up with the date of the parent's
        // standard.
        if (start.isEmpty())
            start = ItemProductivityStart(row);
        if (const TRecMBA *machine = StandardOf(tool, g, start)) {
            qint32 previous = -1;
            for (int i = 0; i < machine->Conditions.Count(); ++i) {
                const TRecMBJ *c = machine->Conditions.GetItem(i);
                const qint32 no = c->Int(mbjQUESTIONNO);
                // The standard has one record per answer, so repeats of a question number are
                // skipped and each question gets one line.
                if (no == previous)
                    continue;
                previous = no;
                // The question number selects one of the 15 machine-hour columns, so other numbers
                // have no source.
                if (no < 1 || no > 15)
                    continue;
                QString t = VarValueText(run.E, component->Str(mbkKIKAIH01 + no - 1));
                // Zero is not an answer to choose from a list, so it becomes the first one:
                // question 4 gives "!%J04=1". Method "3" takes a number, and its zero stays as
                // "!%J04=0".
                if (c->Str(mbjINPUTMETHOD) != QLatin1String("3") && StrToIntSafe(t) == 0)
                    t = QStringLiteral("1");
                entry->Lines << QString::asprintf("!%%J%.2d=%d", int(no), StrToIntSafe(t));
            }
        }
        // Must run before the call below, which passes the entry's variables on as presets.
        EvaluateChildEntry(run.E, run.H, *entry);
    }
    // Other children find the entry that the links of the parent's standard created; without one
    // there are no presets.
    THItem *preset = run.Children.Find(TrimChars(g, kBlanks), order);
    // No dialog opens for a child, so its missing answers show up as a status on its own row.
    RunConditions(tool, childNode, preset ? &preset->Variables : nullptr, false);
}

} // namespace zq
