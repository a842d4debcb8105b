/*
 * Reads question and answer conditions out of tagged text into a TJknList, and sorts and labels
 * them. Both public parsers run the same ParseConditions with a different table of tag names. The
 * label functions fall back to numbers where a name or answer is empty, and ConditionsText joins
 * the labels in the list's present order.
 */
#include "casedata/CaseConditions.h"

#include "foundation/XMLTag.h"

namespace zq {

// Orders by No, then AnswerNo. The callback swaps and returns true only if entry j belongs before
// entry i: (2,1) at i and (1,3) at j are swapped, equal entries stay put.
void TJknList::Sort()
{
    TListObject<TJknItem>::Sort([](TListObject<TJknItem> &l, int i, int j) {
        const TJknItem &a = *l[i];
        const TJknItem &b = *l[j];
        if (b.No > a.No || (b.No == a.No && b.AnswerNo >= a.AnswerNo))
            return false;
        l.Exchange(i, j);
        return true;
    });
}

namespace {

// The tag names of one kind of condition block.
struct TJknTags
{
    const char *Block, *No, *Name, *AnswerNo, *Unit, *Type;
    // Answer tag by input type; Other for every type not listed.
    const char *Type3, *Type4, *Other;
};

constexpr TJknTags kElementTags{"%bll4mod_data", "%question_no", "%question_name",
                                "%answer_no",    "%answer_tani", "%input_method",
                                "%answer_num",   "%answer_moji", "%answer_name"};
// Type4 is null here, so a work condition of type 4 reads its answer from %st_aname.
constexpr TJknTags kWorkTags{"%blst_jyoken", "%st_j",     "%st_jname", "%st_a",    "%st_atani",
                             "%st_jtype",    "%st_value", nullptr,     "%st_aname"};

QString Tag(const char *name)
{
    return QString::fromLatin1(name);
}

void ParseConditions(const TJknTags &tags, TXMLTag &xml, const QString &text,
                     std::unique_ptr<TJknList> &list)
{
    // Old entries go before anything is read, so text without data leaves an existing list empty
    // and a null list null. A new list is made only when a block is found.
    if (list)
        list->Clear();
    xml.SetTagText(text);
    TXMLNode *data = xml.GetNode(xml.FindRoot(), {QStringLiteral("%blst_data")});
    if (!data)
        return;
    TXMLNode *block = xml.GetNode(data, {Tag(tags.Block)});
    if (block && !list)
        list = std::make_unique<TJknList>();
    for (; block; block = xml.NextNode(block)) {
        TJknItem *item = list->AddNew();
        item->No = xml.ReadInteger(block, Tag(tags.No));
        item->Name = xml.ReadString(block, Tag(tags.Name));
        item->AnswerNo = xml.ReadInteger(block, Tag(tags.AnswerNo));
        item->Unit = xml.ReadString(block, Tag(tags.Unit));
        const QString type = xml.ReadString(block, Tag(tags.Type));
        const char *answer = type == QLatin1String("3")                 ? tags.Type3
                             : type == QLatin1String("4") && tags.Type4 ? tags.Type4
                                                                        : tags.Other;
        item->Answer = xml.ReadString(block, Tag(answer));
    }
}

} // namespace

void ParseElementConditions(TXMLTag &xml, const QString &text, std::unique_ptr<TJknList> &list)
{
    ParseConditions(kElementTags, xml, text, list);
}

void ParseWorkConditions(TXMLTag &xml, const QString &text, std::unique_ptr<TJknList> &list)
{
    ParseConditions(kWorkTags, xml, text, list);
}

QString ConditionQuestionLabel(const TJknItem &item)
{
    return item.Name.isEmpty() ? QString::asprintf("Q%.2d", int(item.No)) : item.Name;
}

QString ConditionAnswerLabel(const TJknItem &item)
{
    return item.Answer.isEmpty() ? QString::asprintf("A%.2d", int(item.AnswerNo)) : item.Answer;
}

// A null or empty list gives false and an empty text. Each entry ends in a line break, the last
// too; No 3 with answer 2 and neither name nor answer text gives Q03/A02.
bool ConditionsText(const TJknList *list, QString &text)
{
    text.clear();
    if (list)
        for (const auto &item : *list)
            text += ConditionQuestionLabel(*item) + u'/' + ConditionAnswerLabel(*item) +
                    QStringLiteral("\r\n");
    return !text.isEmpty();
}

} // namespace zq
