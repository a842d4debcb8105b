#pragma once
// The overhead settings of a design (諸経費設定) as the settings dialog edits them: the choice
// lists of the main work kind and of the correction terms, the settings loaded with their
// defaults, the checks before storing, the display texts of the print-out, and the preview of
// the statement that the settings being edited would give.
#include "costcalc/ChartModule.h"
#include "database/MasterLookups.h"
#include "foundation/XMLTag.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace zq::printouts {
class TSekPaPrnOptList_SKH;
}

namespace zq {

class TDbZQ;
class TDbTblTool;
class TTblATW;

// The design's master key from its attribute record: the master date, system, municipality
// and business category.
TDesignMasterKey ReadDesignKey(TDbTblTool &tool, TTblATW &attributes);

// The choice lists, in the order of the correction kinds of the term master after the work kind.
enum TSkhChoice {
    scSyuKousyu,       // 主たる工種
    scKKSekouTiiki,    // 共通仮設費: 施工地域
    scKKJyosetu,       // 共通仮設費: 除雪工事
    scGKSekouTiiki,    // 現場管理費: 施工地域
    scGKSekiSetuTiiki, // 現場管理費: 積雪寒冷地域
    scTKSekouTiiki,    // 中止期間中の現場維持費: 施工地域
    scIKMaeBarai,      // 一般管理費等: 前払金支出割合
    scIKKeiyakuHosyou, // 一般管理費等: 契約保証
    scChoiceCount
};

// One list: the texts shown, and per item its code and its applicability standard.
struct TSkhChoiceList
{
    QStringList Texts, Codes, Standards;
    // The item of the code; -1 when none.
    int IndexOf(const QString &code) const { return int(Codes.indexOf(code)); }
};

// The two texts of a flag's choice (item 1 means set).
enum TSkhFlag { sfIuKeijyo, sfIuSigaiti, sfGkKinkyu, sfGkSabo, sfTkKeijyo, sfIkZaidan, sfCount };
const std::array<QString, 2> &FlagTexts(TSkhFlag flag);

// The statement pages of the preview, in the order of the list of all kinds.
enum TSkhPage { spKyotu, spImage, spTsumiage, spGenba, spKansetu, spKojyokan, spIppan, spCount };

// One row of the preview list: a heading has no number and no value; an empty row has nothing.
struct TSkhRow
{
    QString No, Label, Value;
    bool Heading = false;
    bool operator==(const TSkhRow &) const = default;
};

class TSekPaSkhOpt
{
public:
    explicit TSekPaSkhOpt(TDbZQ &db);
    ~TSekPaSkhOpt();
    TSekPaSkhOpt(const TSekPaSkhOpt &) = delete;
    TSekPaSkhOpt &operator=(const TSekPaSkhOpt &) = delete;

    // Reads the change count, the design's key and the lists, then the stored settings.
    void Setup();
    // The stored settings, an empty code replaced by its default and a tax rate outside 0 to
    // 999 by the resource file's rate at the design's date.
    TFSyokeihiHoseiItem LoadSettings() const;
    // The first problem of the settings, with the list to go to; none when they may be stored.
    // The snowy-region list counts only with winter days, the suspension's only when counted.
    struct TProblem
    {
        QString Message;
        TSkhChoice Focus;
    };
    std::optional<TProblem> ValidateSettings(const TFSyokeihiHoseiItem &settings) const;
    // Writes the settings into the design's attribute record; a work without one is damaged.
    void SaveSettings(const TFSyokeihiHoseiItem &settings);
    // The 32 display texts of the print-out.
    std::array<QString, 32> DescribeSettings(const TFSyokeihiHoseiItem &settings) const;
    // The list emptied, then one record with the texts of the stored settings; nothing when
    // the list is none.
    void FillPrintList(printouts::TSekPaPrnOptList_SKH *list) const;

    // The statement that Settings would give, from the amounts the design stored.
    void BuildStatement(const TFSyokeihiHoseiItem &settings);
    void ClearStatement();
    bool HasStatement() const;
    // The rows of a page, or of every page with headings and empty rows between them (then
    // HeadingRow is the row of Page's heading).
    std::vector<TSkhRow> StatementRows(TSkhPage page, bool all, int *headingRow = nullptr) const;
    QString PageHeading(TSkhPage page) const;

    // The overhead kind's name for the design (N(i)).
    QString KindName(int kind) const;
    // The text of a code in its list; empty when the list lacks it.
    QString ChoiceText(TSkhChoice list, const QString &code) const;

    int ChangeCount = 0;
    TDesignMasterKey Design;
    std::array<TSkhChoiceList, scChoiceCount> Lists;
    TXMLTag Statement;
    TFSyukeiKinItems Results;

private:
    TDbZQ &m_db;
    std::unique_ptr<TDbTblTool> m_tool;
};

} // namespace zq
