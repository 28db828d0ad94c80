#pragma once

// Every text the program shows at run time, in one place (UTF-8).

namespace lorvane::ui {

inline constexpr const char* ApplicationTitle = "Lorvane（共享版）";
inline constexpr const char* MainCaption = "Lorvane";

inline constexpr const char* SplitButtonCaption = "分隔符(&P)";
inline constexpr const char* OpenButtonCaption = "打开(&O)";
inline constexpr const char* SortButtonCaption = "排序(&T)";
inline constexpr const char* SaveButtonCaption = "保存(&S)";
// Beside the four commands: back to the order before the last sort, back to
// the file's order, and whether a save shows the file in the viewer.
inline constexpr const char* UndoSortCaption = "撤销排序(&Z)";
inline constexpr const char* RestoreOrderCaption = "恢复原始顺序(&R)";
inline constexpr const char* ViewerCheckCaption = "保存后打开(&V)";

// The list's header: a key's direction, then its rank when there are several.
inline constexpr const char* SortedUpMark = "▲";
inline constexpr const char* SortedDownMark = "▼";

// The find bar. %1 is the cell's number among those found, %2 how many.
inline constexpr const char* FindLabel = "查找(&F)：";
inline constexpr const char* FindPreviousCaption = "上一个";
inline constexpr const char* FindNextCaption = "下一个";
inline constexpr const char* FindCount = "第 %1 个，共 %2 个";
inline constexpr const char* FindCountOnly = "共 %1 个";
inline constexpr const char* FindNothing = "没有找到";
inline constexpr const char* FindSearching = "正在查找…";

inline constexpr const char* OpenDialogTitle = "打开需要排序的文本文件";
inline constexpr const char* SaveDialogTitle = "保存排序的结果";
inline constexpr const char* TextFileFilter = "文本文件(*.txt)";
inline constexpr const char* CsvFileFilter = "CSV 文件(*.csv)";
inline constexpr const char* TabFileFilter = "制表符分隔(*.tsv *.tab)";
inline constexpr const char* AllFilesFilter = "所有文件(*)";
inline constexpr const char* TextFileSuffix = "txt";

inline constexpr const char* SplitDialogCaption = "设置分隔符";
inline constexpr const char* SplitNone = "无";
// The Tab key: the status bar names the separator by the key alone, the
// dialog and the bars as KeyNamed.
inline constexpr const char* TabKey = "Tab";
inline constexpr const char* KeyNamed = "%1 键";
inline constexpr const char* SplitBlank = "空格";
inline constexpr const char* SplitOther = "其它";
inline constexpr const char* QuotesLabel = "引号(&Q)";
inline constexpr const char* QuotesAuto = "自动";
inline constexpr const char* QuotesOn = "读取";
inline constexpr const char* QuotesOff = "不读取";
// %1 is the character typed, %2 the file's encoding.
inline constexpr const char* SplitNotOneByte = "“%1”在 %2 编码中不是单字节字符，不能用作分隔符。";

inline constexpr const char* SortKeyDialogCaption = "设置排序关键字";
inline constexpr const char* KeyCancel = "<取消>";
inline constexpr const char* KeyColumnPrefix = "列 ";
inline constexpr const char* KeyAscending = "升序";
inline constexpr const char* KeyDescending = "降序";
inline constexpr const char* DuplicateKeyError = "不能重复选择关键字。";
// What a key row compares its column's fields as.
inline constexpr const char* KindText = "文本";
inline constexpr const char* KindNumber = "数字";
inline constexpr const char* KindNatural = "自然";
inline constexpr const char* KindName = "姓名";
inline constexpr const char* KindName1 = "姓名（单名在前）";
inline constexpr const char* KindDate = "日期";
inline constexpr const char* KindDateDmy = "日期（日月年）";
inline constexpr const char* KindDateMdy = "日期（月日年）";
// The first row's text after a column's number, in the list's header and
// in the column choosers: "列 2（城市）". %1 is the text.
inline constexpr const char* ColumnTitleFormat = "（%1）";
inline constexpr const char* HeaderRowCaption = "第一行是标题(&H)";
inline constexpr const char* CollationCaption = "排序规则(&L)：";
// Whether the sort the dialog confirms drops repeated rows, and what it means.
inline constexpr const char* UniqueCaption = "删除重复行(&D)";
inline constexpr const char* UniqueTip = "排序后删除在所选关键字上都相同的行，每组只保留文件中的第一行。";
// Whether texts compare without regard to case and full- or half-width forms.
inline constexpr const char* IgnoreCaseCaption = "忽略大小写和全半角(&I)";
// The sort orders offered for the whole sort, the locale's first.
inline constexpr const char* CollationLocale = "区域设置（默认）";
inline constexpr const char* CollationPinyin = "拼音";
inline constexpr const char* CollationPinyinCharacters = "拼音（逐字）";
inline constexpr const char* CollationStroke = "笔画";
inline constexpr const char* CollationNationalStroke = "笔画（国家标准）";
inline constexpr const char* CollationRadical = "部首";
inline constexpr const char* CollationZhuyin = "注音";

inline constexpr const char* OkCaption = "确定(&O)";
inline constexpr const char* CancelCaption = "取消(&C)";

// The status bar. %1 is the value; the encoding's %2 is StatusWithMark or nothing.
// After a sort that dropped repeated rows; %1 is how many.
inline constexpr const char* StatusRowsDropped = "已删除 %1 个重复行";
inline constexpr const char* StatusFile = "文件：%1";
inline constexpr const char* StatusRows = "%1 行";
inline constexpr const char* StatusColumns = "%1 列";
inline constexpr const char* StatusEncoding = "编码：%1%2";
inline constexpr const char* StatusWithMark = "（带 BOM）";
inline constexpr const char* StatusLineBreak = "换行符：%1";
inline constexpr const char* StatusQuotesRead = "引号：已按 CSV 读取";
inline constexpr const char* StatusQuotesNotRead = "引号：未读取";
inline constexpr const char* StatusLf = "LF";
inline constexpr const char* StatusCrLf = "CR LF";
inline constexpr const char* StatusSaved = "已保存到：%1";
inline constexpr const char* StatusSeparator = "分隔符：%1";
inline constexpr const char* StatusViewerFailed = "无法打开查看程序（xdg-open）显示“%1”";
// After a command stopped by the user, and after Sort or Save with no file.
inline constexpr const char* StatusCancelled = "已取消";
inline constexpr const char* StatusOpenFirst = "请先打开文件";

// The progress window of long work: its title is the command's name.
inline constexpr const char* OpenCommandName = "打开";
inline constexpr const char* SortCommandName = "排序";
inline constexpr const char* SaveCommandName = "保存";
inline constexpr const char* PhaseStarting = "正在准备…";
inline constexpr const char* PhaseReading = "正在读取文件…";
inline constexpr const char* PhaseSplitting = "正在拆分行和字段…";
// %1 is the key's column, counted from 1.
inline constexpr const char* PhaseRanking = "正在比较列 %1 的内容…";
inline constexpr const char* PhaseSorting = "正在按列 %1 排序…";
inline constexpr const char* PhaseRuns = "正在分段排序…";
inline constexpr const char* PhaseWriting = "正在写入文件…";
inline constexpr const char* PhaseCancelling = "正在取消…";
inline constexpr const char* ProgressCancelCaption = "取消";
// Before the phase, when the work has more than one step: %1 of %2.
inline constexpr const char* ProgressStep = "第 %1 步，共 %2 步：";

// %1 is the file's path, %2 the system's reason.
inline constexpr const char* OpenFailed = "无法打开文件“%1”：%2";
inline constexpr const char* SaveFailed = "无法保存文件“%1”：%2";
inline constexpr const char* NotEnoughMemory = "内存不足，无法完成此操作。";
// Why a file could not be read or written, after OpenFailed's and
// SaveFailed's "：". %1 is an encoding's name; %2 a byte offset.
inline constexpr const char* NotEnoughMemoryReasonText = "内存不足";
inline constexpr const char* ErrorNoEntry = "文件或文件夹不存在";
inline constexpr const char* ErrorNoPermission = "没有权限";
inline constexpr const char* ErrorNoSpace = "磁盘空间不足";
inline constexpr const char* ErrorQuota = "超出了磁盘配额";
inline constexpr const char* ErrorReadOnly = "文件系统是只读的";
inline constexpr const char* ErrorIsFolder = "这是一个文件夹";
inline constexpr const char* ErrorNotFolder = "路径中有一部分不是文件夹";
inline constexpr const char* ErrorNameTooLong = "文件名太长";
inline constexpr const char* ErrorLinkLoop = "符号链接的层数过多";
inline constexpr const char* ErrorInputOutput = "输入/输出错误";
inline constexpr const char* ErrorFileTooLarge = "文件太大";
inline constexpr const char* ErrorTooManyFiles = "打开的文件太多";
inline constexpr const char* ErrorBusy = "文件或设备正被占用";
// %1 is the system's error number, %2 its own wording.
inline constexpr const char* ErrorSystemOther = "系统错误 %1（%2）";
inline constexpr const char* ErrorNotRegularFile = "这不是普通文件（而是文件夹或设备）";
inline constexpr const char* ErrorReadOnlyFile = "文件是只读的";
inline constexpr const char* ErrorForeignLink = "共享的粘滞文件夹中属于其他用户的符号链接，为安全起见不予跟随";
inline constexpr const char* ErrorCancelled = "操作已取消";
// %1 is the line, %2 the byte offset.
inline constexpr const char* ErrorMalformedQuote = "第 %1 行（字节偏移 %2）的带引号字段格式不正确";
inline constexpr const char* ErrorFileChanged = "文件在读取时被改动了";
inline constexpr const char* ErrorDamagedRun = "临时文件在读取时变短了";
inline constexpr const char* ErrorTooFewDescriptors = "允许打开的文件数太少，无法合并临时文件";
inline constexpr const char* ErrorRowTooLong = "文件中有一行长达 4 GiB 或更长";
inline constexpr const char* ErrorUnknownEncoding = "未知的编码“%1”";
inline constexpr const char* ErrorUtf32Mark = "文件以 %1 的字节顺序标记（BOM）开头；不支持 UTF-32 文件";
inline constexpr const char* ErrorInvalidBytes = "文件不是有效的 %1 编码（字节偏移 %2 处）";
inline constexpr const char* ErrorEndsInsideCharacter = "：文件在一个字符的中间结束";
inline constexpr const char* ErrorSeparatorNotAscii = "在 %1 编码的文件中，分隔符必须是 ASCII 字符";
inline constexpr const char* ErrorNotCuttable =
    "这个 %1 文件的分隔符字节出现在字符内部，且无法准确地转换为 Unicode 再转换回来";
inline constexpr const char* ErrorUnwritable = "有文本无法用 %1 编码写出";
inline constexpr const char* FieldTooLong = "有字段过长，无法排序；行的顺序未变。";
// %1 is ICU's own account of what failed.
inline constexpr const char* CollationFailed = "排序规则出错，无法排序；行的顺序未变。\n%1";
// A failure no other message names; %1 is its own account of itself.
inline constexpr const char* InternalError = "内部错误：%1";
inline constexpr const char* UnknownFailure = "未知的异常";

// The bars above the list. %1 is a separator's name.
inline constexpr const char* NoticeCloseTip = "关闭";
inline constexpr const char* SeparatorSuggested = "此文件似乎以%1分隔。";
inline constexpr const char* UseSeparator = "改用%1";
// A file read at once with the separator its first lines plainly hold.
inline constexpr const char* SeparatorTaken = "已按%1读取。";
// A first row that looks like the columns' names.
inline constexpr const char* HeaderRowSuggested = "第一行似乎是标题。";
inline constexpr const char* UseHeaderRow = "作为标题";
inline constexpr const char* SeparatorComma = "逗号";
inline constexpr const char* SeparatorSemicolon = "分号";
inline constexpr const char* SeparatorVerticalBar = "竖线";
// %1 is the line, %2 the byte offset of the malformed quoted field.
inline constexpr const char* QuotesNotRead =
    "第 %1 行（字节偏移 %2）的带引号字段格式不对，引号未按 CSV 读取，文件按行读取。";
// %1 is the name of a sort order or locale that ICU does not know.
inline constexpr const char* UnknownCollation = "不认识排序规则“%1”，已按通用顺序排序。";
inline constexpr const char* TextLostAfterCrOrNul =
    "有 %1 行的字段中含有 CR 或 NUL 字节，其后的文字未读入（只有单独 CR 换行的文件只读入第一行）。";

// The command line: `lorvane [FILE]`.
inline constexpr const char* StartFileName = "文件";
inline constexpr const char* StartFileHelp = "启动时打开的文本文件";
inline constexpr const char* StartFileSyntax = "[文件]";
inline constexpr const char* TooManyStartFiles = "只能指定一个文件";

}  // namespace lorvane::ui
