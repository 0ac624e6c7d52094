/*
 * Supplies the compile-time constants from which an error is put together: a number from err, a
 * text from msg and a Source from src. There are no functions and no mutable state, so nothing has
 * to be initialised before use. A number and its text usually share one constant name, as
 * err::kNoLines and msg::kNoLines do, but nothing here ties the two together, so a change to one
 * side has to be carried to the other by hand. Because of the shared names, code should qualify
 * them: with using-directives for both err and msg, a bare kNoLines is ambiguous.
 */
#pragma once
// The library's error vocabulary: every number that a class of Pavimo60 raises
// or stores in an Errors collection, with its message(s) and the fixed Source
// texts. Numbers are the component-error base 0x80040000 plus an offset and
// read as negative 32-bit values (0x800403E8 is -2147220504).
//
// Numbers are in namespace err, messages in msg, Source texts in src. Where
// one number carries several messages (err::kInternal, the address lengths)
// each message has its own constant.
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {

using platform::ErrNum;

// The five numbers the type library publishes as the type of pvError.Number.
enum voEnumErrors : ErrNum {
  // Each enumerator repeats a value that also stands in err: this one is err::kValidateFailed, and
  // the others are kBadAccount, kNeedCustomer, kNeedVendor and kAccountRequired. The two lists are
  // written out separately, so a number changed in one must be changed in the other, or client
  // code testing the published name stops matching what is raised. Example: offset 1011 is 0x3F3,
  // and -2147220504 (offset 1000) plus 11 gives -2147220493.
  qErrorValidateFailed = -2147220493,   // 0x800403F3
  qErrorBadAccount = -2147220490,       // 0x800403F6
  qErrorNeedCustomer = -2147219699,     // 0x8004070D
  qErrorNeedVendor = -2147219698,       // 0x8004070E
  // Offset 1804, the lowest of the three journal numbers although it is listed last; the
  // enumerators are not in numeric order, so their position says nothing about their value.
  qErrorAccountRequired = -2147219700,  // 0x8004070C
};

namespace src {
// Differs from kPavimoLower only in the case of the first letter. A handler that has to tell the
// two Sources apart must compare with case, and must compare the characters: these are pointers,
// and equal literals are not guaranteed to share an address.
constexpr const char* kPavimo = "Pavimo";
constexpr const char* kPavimoLower = "pavimo";  // the connect failure, non-US gate, parser and report checks
constexpr const char* kPavimoDB = "PavimoDB";   // connect failures through ConnectForDB
constexpr const char* kLibrary = "Pavimo60";    // errors raised without a Source of their own
constexpr const char* kQBConnection = "QBConnection";
constexpr const char* kXmlBldr = "XMLBldr";
constexpr const char* kCustomersGet = "Customers:Getxxx";
constexpr const char* kTermsCast = "Terms:CastObject";
constexpr const char* kTxnEntries = "TxnEntries";
constexpr const char* kListEntries = "ListEntries";
// Starts with a lower-case "pavimo:", as kReport does, so a case-sensitive test for
// kClassSetterPrefix ("Pavimo:") does not match either of them.
constexpr const char* kDisplayQBForm = "pavimo:QBConnection:DisplayQBForm";
// The comma and the second part belong to the Source itself. A test for equality with kPavimo
// therefore fails on this text, while a test for the prefix "Pavimo" succeeds.
constexpr const char* kPersonalData = "Pavimo, S_MSG_ACCESS_DENIED";
constexpr const char* kDataExt = "DataExt";
constexpr const char* kDataExtensions = "DataExtensions";
constexpr const char* kItem = "Item";
constexpr const char* kTerms = "Terms";
constexpr const char* kReport = "pavimo:Report";
// RaiseObjectError prefixes the object name with this (one blank after the colon).
constexpr const char* kObjectErrorPrefix = "Pavimo: ";
// A class's own setter checks prefix the class label with this (no blank).
constexpr const char* kClassSetterPrefix = "Pavimo:";
}  // namespace src

namespace err {
using platform::HResult;

// General block, offsets 0 to 1032.
constexpr ErrNum kQuickBooksNotInstalled = HResult(0x80040000u);  // 0
constexpr ErrNum kNotConnected = HResult(0x800403E8u);            // 1000
// Shares the offset 1001 with kRegistryKey, which is the plain number 1001 without the base. Code
// that keeps only the low 16 bits sees 1001 for both, so compare the whole value: 0x800403E9 here
// against 0x000003E9 there.
constexpr ErrNum kQuickBooksRefused = HResult(0x800403E9u);       // 1001, also the writer's open failure
constexpr ErrNum kFieldCannotBeModified = HResult(0x800403EAu);   // 1002
// One number for a whole group of messages in msg, from kUnknownObjectState to kUnknownCode. The
// number alone does not say what went wrong; only the description tells, for example, a refused
// insert from an unknown item type.
constexpr ErrNum kInternal = HResult(0x800403EBu);                // 1003, RaiseObjectError
constexpr ErrNum kQuickBooksTooOld = HResult(0x800403ECu);        // 1004
constexpr ErrNum kFeatureNotSupported = HResult(0x800403EDu);     // 1005
constexpr ErrNum kPersonalDataDenied = HResult(0x800403EEu);      // 1006
constexpr ErrNum kInvalidEnumValue = HResult(0x800403EFu);        // 1007
constexpr ErrNum kInvalidEnumString = HResult(0x800403F0u);       // 1008
// Distinct from msg::kUnknownTransactionType, which is one of the texts carried by kInternal. Both
// speak of an unknown transaction type, but they arrive under offsets 1009 and 1003, so a handler
// interested in the condition has to look for both.
constexpr ErrNum kUnknownTxnTypeInternal = HResult(0x800403F1u);  // 1009
constexpr ErrNum kInvalidParent = HResult(0x800403F2u);           // 1010
constexpr ErrNum kValidateFailed = HResult(0x800403F3u);          // 1011
constexpr ErrNum kNameNull = HResult(0x800403F4u);                // 1012
constexpr ErrNum kNameTooLong = HResult(0x800403F5u);             // 1013
// Has the same message text as kInvalidTxnAccount (offset 2019), so a user sees no difference
// between the two. Code that needs to know which one it has must use the number; only this one is
// also published, as qErrorBadAccount.
constexpr ErrNum kBadAccount = HResult(0x800403F6u);              // 1014
constexpr ErrNum kBadSalesTaxCode = HResult(0x800403F7u);         // 1015
constexpr ErrNum kBadVendor = HResult(0x800403F8u);               // 1016
constexpr ErrNum kNameExists = HResult(0x800403F9u);              // 1017
// By its message this concerns one object whose commit failed, whereas kCommitErrors (1023) sends
// the reader to the Errors of each object in a set. Keep them apart, because they direct the
// caller to different places for the details.
constexpr ErrNum kCommitFailed = HResult(0x800403FAu);            // 1018
constexpr ErrNum kEmptyArray = HResult(0x800403FBu);              // 1019
constexpr ErrNum kInvalidDateFormat = HResult(0x800403FCu);       // 1020
// The opposite of kNotOnMaster (1025): this one refuses an operation on a collection that is not
// the master, the other refuses it on the master. Swapping them would compile and give the user
// exactly the wrong advice.
constexpr ErrNum kMasterOnly = HResult(0x800403FDu);              // 1021
constexpr ErrNum kNotMember = HResult(0x800403FEu);               // 1022
constexpr ErrNum kCommitErrors = HResult(0x800403FFu);            // 1023
constexpr ErrNum kItemNameInUse = HResult(0x80040400u);           // 1024
constexpr ErrNum kNotOnMaster = HResult(0x80040401u);             // 1025
constexpr ErrNum kDeleteRefused = HResult(0x80040402u);           // 1026
constexpr ErrNum kVoidRefused = HResult(0x80040403u);             // 1027
constexpr ErrNum kInvalidCharacter = HResult(0x80040404u);        // 1028
// The step from 0x80040404 to 0x80040406 leaves offset 1029 without a constant. The blocks have
// several such gaps, so read a value from its own line and do not derive it by counting entries.
constexpr ErrNum kFormNotSupported = HResult(0x80040406u);        // 1030
constexpr ErrNum kInvalidListOrTxnID = HResult(0x80040407u);      // 1031
constexpr ErrNum kNonUSOnly = HResult(0x80040408u);               // 1032
// The settings module's key-creation failure: a plain number, not on the base.
constexpr ErrNum kRegistryKey = 1001;

// Items, 1100s.
constexpr ErrNum kInvalidItemType = HResult(0x8004044Du);
// Offset 1103 (0x44F); 1102 has no constant here. The hundreds in the block headings are decimal
// while the literals are hexadecimal, so convert before adding an entry: 1100 is 0x44C.
constexpr ErrNum kTaxGroupQuantity = HResult(0x8004044Fu);
constexpr ErrNum kParentItemType = HResult(0x80040450u);
// Covers two unrelated conditions, each with its own text: msg::kDiscountQuantity for a quantity
// on a discount item and msg::kFixedAssetDate for a missing purchase date. There is no message
// constant under this name, and a handler needs the description to tell the two apart.
constexpr ErrNum kItemQuantityOrFixedAssetDate = HResult(0x80040451u);
constexpr ErrNum kFixedAssetDescription = HResult(0x80040452u);

// Addresses, 1200s.
constexpr ErrNum kAddress = HResult(0x800404B1u);
// Shared by five texts, for the address line, city, state, postal code and country. The number
// says only that some part is too long; the part and its limit are in the message.
constexpr ErrNum kAddressLength = HResult(0x800404B2u);

// Accounts, 1300s.
constexpr ErrNum kAccountNumberLength = HResult(0x80040514u);
constexpr ErrNum kBankNumberLength = HResult(0x80040515u);
constexpr ErrNum kAccountDescLength = HResult(0x80040516u);
constexpr ErrNum kParentAccountType = HResult(0x80040517u);

// Tax codes, 1400s.
constexpr ErrNum kTaxCodeNameLength = HResult(0x80040578u);
constexpr ErrNum kTaxCodeDescLength = HResult(0x80040579u);

// Customers and other names, 1500s.
constexpr ErrNum kCustomerNameLength = HResult(0x800405DCu);
constexpr ErrNum kSalutationLength = HResult(0x800405DDu);
constexpr ErrNum kFirstLastNameLength = HResult(0x800405DEu);
constexpr ErrNum kMiddleNameLength = HResult(0x800405DFu);
constexpr ErrNum kPhoneLength = HResult(0x800405E0u);
constexpr ErrNum kEmailLength = HResult(0x800405E1u);
constexpr ErrNum kResaleNumberLength = HResult(0x800405E2u);
// Not the same limit as kAccountNumberLength (1300). That one belongs to the accounts block and
// its text allows 7 characters; this one belongs to names and its text allows 99.
constexpr ErrNum kCustomerAccountNumberLength = HResult(0x800405E3u);
constexpr ErrNum kJobDescLength = HResult(0x800405E4u);
constexpr ErrNum kLastNameSameAsFirst = HResult(0x800405E5u);

// Transaction queries and memos, 1600s.
constexpr ErrNum kWithChildrenOneName = HResult(0x80040640u);
constexpr ErrNum kMemoLength = HResult(0x80040641u);

// Vendors, 1700s.
constexpr ErrNum kVendorNameLength = HResult(0x800406A4u);
constexpr ErrNum kContactNameLength = HResult(0x800406A5u);
constexpr ErrNum kNameOnCheckLength = HResult(0x800406A6u);
constexpr ErrNum kVendorNotesLength = HResult(0x800406A7u);
constexpr ErrNum kVendorTypeLength = HResult(0x800406A8u);
constexpr ErrNum kTermsRefLength = HResult(0x800406A9u);
constexpr ErrNum kVendorTaxIDLength = HResult(0x800406AAu);
// The message asks for both an address and a TaxID, so the number does not show which of the two
// is lacking.
constexpr ErrNum kVendor1099 = HResult(0x800406ABu);
constexpr ErrNum kCallGetBillsAndCredits = HResult(0x800406ACu);

// Journal entries, 1800s.
constexpr ErrNum kEntryNumberLength = HResult(0x80040708u);
constexpr ErrNum kJournalUnbalanced = HResult(0x80040709u);
// Offset 1803; the value 1802 between this and kJournalUnbalanced has no constant. The three
// numbers that follow, 1804 to 1806, are also published in voEnumErrors and so cannot move without
// changing that enum too.
constexpr ErrNum kJournalNegative = HResult(0x8004070Bu);
constexpr ErrNum kAccountRequired = HResult(0x8004070Cu);
constexpr ErrNum kNeedCustomer = HResult(0x8004070Du);
constexpr ErrNum kNeedVendor = HResult(0x8004070Eu);
constexpr ErrNum kNonPostingAccount = HResult(0x8004070Fu);

// Terms, 1900s.
constexpr ErrNum kInvalidTermsType = HResult(0x8004076Cu);

// XML parser, 1999.
constexpr ErrNum kXmlParserMissing = HResult(0x800407CFu);

// Transactions and their lines, 2000s.
constexpr ErrNum kGroupLineReadOnly = HResult(0x800407D0u);
// The message calls the item invalid, while kItemMissing (2014) says that the item code does not
// exist. Customers are split in the same way, between kInvalidCustomer (2018) and kCustomerMissing
// (2011), so choose the constant by the condition and not by the object concerned.
constexpr ErrNum kInvalidItem = HResult(0x800407D1u);
constexpr ErrNum kUnsupportedItemType = HResult(0x800407D2u);
constexpr ErrNum kVendorMissing = HResult(0x800407D3u);
constexpr ErrNum kTermMissing = HResult(0x800407D4u);
constexpr ErrNum kAPPercentItem = HResult(0x800407D5u);
constexpr ErrNum kAmountReadOnly = HResult(0x800407D6u);
// Offset 2008, after 2006; 2007 has no constant, and neither does 2026 further down, between
// kCustomerRequired and kAutoApplyWithAppliedTo.
constexpr ErrNum kPropertyNotForTxnType = HResult(0x800407D8u);
constexpr ErrNum kGroupsOnly = HResult(0x800407D9u);
constexpr ErrNum kEntityMissing = HResult(0x800407DAu);
constexpr ErrNum kNeedCreditCardAccount = HResult(0x800407DBu);
constexpr ErrNum kCustomerMissing = HResult(0x800407DCu);
constexpr ErrNum kClassMissing = HResult(0x800407DDu);
constexpr ErrNum kItemMissing = HResult(0x800407DEu);
constexpr ErrNum kSalesTaxCodeMissing = HResult(0x800407DFu);
// Forms a pair with kTaxItemInLines. Both report a tax item that is already present, and the
// number says where it was found: in the transaction header (2016) or among the lines (2017).
constexpr ErrNum kTaxItemInHeader = HResult(0x800407E0u);
constexpr ErrNum kTaxItemInLines = HResult(0x800407E1u);
constexpr ErrNum kInvalidCustomer = HResult(0x800407E2u);
constexpr ErrNum kInvalidTxnAccount = HResult(0x800407E3u);
constexpr ErrNum kNeedARAccount = HResult(0x800407E4u);
constexpr ErrNum kLineNeedsItem = HResult(0x800407E5u);
constexpr ErrNum kNoLines = HResult(0x800407E6u);
constexpr ErrNum kMarkupEstimatesOnly = HResult(0x800407E7u);
constexpr ErrNum kVendorRequired = HResult(0x800407E8u);
constexpr ErrNum kCustomerRequired = HResult(0x800407E9u);
constexpr ErrNum kAutoApplyWithAppliedTo = HResult(0x800407EBu);
constexpr ErrNum kInvalidPaymentMethod = HResult(0x800407ECu);
constexpr ErrNum kInvalidDiscountAccount = HResult(0x800407EDu);
constexpr ErrNum kPaymentAppliedTwice = HResult(0x800407EEu);
constexpr ErrNum kAppliedExceedsTotal = HResult(0x800407EFu);
// msg has no constant of this name. A caller that shows only the description would show nothing
// here, so this case has to be recognised by its number, 0x800407F0.
constexpr ErrNum kCreditAppliedTwice = HResult(0x800407F0u);  // stored with an empty description
constexpr ErrNum kNeedAPAccount = HResult(0x800407F1u);
constexpr ErrNum kTxnTypeNotSet = HResult(0x800407F2u);
constexpr ErrNum kCurrencyMismatch = HResult(0x800407F3u);

// Employees, 2100s.
constexpr ErrNum kPrintAsLength = HResult(0x80040834u);
constexpr ErrNum kSSNLength = HResult(0x80040835u);

// Sales representatives, 2200s.
constexpr ErrNum kInitialsLength = HResult(0x80040898u);
constexpr ErrNum kSalesRepEntityLength = HResult(0x80040899u);
// The last three numbers of this block report separate conditions: neither a name nor a ListID was
// given (2202), the entity is not valid (2203), or it was not found (2204).
constexpr ErrNum kSalesRepNameRequired = HResult(0x8004089Au);
constexpr ErrNum kSalesRepEntityInvalid = HResult(0x8004089Bu);
constexpr ErrNum kSalesRepEntityNotFound = HResult(0x8004089Cu);

// Checks, 2300s.
constexpr ErrNum kCheckNumberToPrint = HResult(0x800408FCu);
constexpr ErrNum kCheckNeedsBankAccount = HResult(0x800408FDu);

// Customer messages and to-do notes, 2400s and 2500s.
constexpr ErrNum kMessageLength = HResult(0x80040960u);
// Begins the 2500s (0x9C4 is 2500), while the line above is 2400; two blocks share this heading. A
// null note and one that is too long have separate numbers.
constexpr ErrNum kNotesNull = HResult(0x800409C4u);
constexpr ErrNum kNotesLength = HResult(0x800409C5u);

// Reports, 2600s.
constexpr ErrNum kInvalidBaseReport = HResult(0x80040A29u);
constexpr ErrNum kInvalidBasis = HResult(0x80040A2Au);

// Bill payments, 2700s.
constexpr ErrNum kInvalidBillPaymentMethod = HResult(0x80040A8Cu);

// Custom fields and later additions, 2800s and 2900s.
constexpr ErrNum kInvalidDataExtIndex = HResult(0x80040AF0u);
constexpr ErrNum kAppDefinedOnly = HResult(0x80040AF1u);
constexpr ErrNum kNoDataExtGUID = HResult(0x80040AF2u);
// Offset 2804; 2803 has no constant. From here on the values jump in larger steps, to 2830, 2870,
// 2890 and then 2910.
constexpr ErrNum kDataExtNotDefined = HResult(0x80040AF4u);
constexpr ErrNum kInvalidPayrollWageItem = HResult(0x80040B0Eu);
constexpr ErrNum kNoEventGUID = HResult(0x80040B36u);
constexpr ErrNum kDepositLineNeedsTxnOrAccount = HResult(0x80040B4Au);
// Not to be confused with kFeatureNotSupported (1005). That message blames the running QuickBooks
// version, this one the version of the library, so the remedy offered to the user differs.
constexpr ErrNum kLibraryFeatureMissing = HResult(0x80040B5Eu);
constexpr ErrNum kListTypeNotSet = HResult(0x80040B5Fu);

// Terms cast, offset 10000.
constexpr ErrNum kNotATerm = HResult(0x80042710u);
}  // namespace err

namespace msg {
// General block.
constexpr const char* kQuickBooksNotInstalled = "QuickBooks is not installed.";
// Covers two cases in one text, a connection that was never attempted and one that was attempted
// and failed. The caller cannot tell them apart from this error alone.
constexpr const char* kNotConnected = "QBConnect has not been called, or it failed";
constexpr const char* kQuickBooksField = "QuickBooks: ";            // Field of a refused commit
constexpr const char* kQuickBooksResponseField = "QuickBooks response: ";  // accounts and items
// As this text is matched against incoming messages, its spelling and the blank after the colon
// matter. With the blank included, "QuickBooks error message: Name in use" is left as "Name in
// use"; without it, the remainder would start with a blank.
constexpr const char* kQuickBooksErrorPrefix = "QuickBooks error message: ";  // removed from status messages
constexpr const char* kUnableToOpenDatabase = "Unable to open database connection.";
constexpr const char* kFieldCannotBeModified = "Field cannot be modified";
constexpr const char* kQuickBooksTooOld = "Pavimo must have QuickBooks Pro 2002 or higher installed";
constexpr const char* kFeatureNotSupported =
    "The version of QuickBooks you are running does not support this feature.";
constexpr const char* kInvalidEnumValue = "An invalid enumeration value was supplied.";
constexpr const char* kInvalidEnumString = "An invalid enumeration string was supplied.";
constexpr const char* kUnknownTxnTypeInternal = "Internal error.  Unknown transaction type.";
constexpr const char* kInvalidParent = "Invalid parent specified";
// Gives no cause of its own and points to the object's errors, so those entries have to be stored
// before this is raised; otherwise the reader is sent to an empty list.
constexpr const char* kValidateFailed =
    "Indicated object failed validation.  Check object's errors for details.";
// The compiler joins the two literals without adding anything between them. The blank after
// "filename" is therefore needed, or the text would read "filenamecorrectly". No number in err
// bears this name.
constexpr const char* kDatabaseFileNotFound =
    "Could not find the database file specified. Make sure you typed the path and filename "
    "correctly.";
constexpr const char* kNameNull = "Name cannot be null";
// The limit is part of the literal and is not built from a constant. If the length check changes,
// the 31 here must be changed with it; the same goes for the other length messages below.
constexpr const char* kNameTooLong = "Name cannot exceed 31 characters";
constexpr const char* kBadAccount = "Invalid account specified";
constexpr const char* kBadSalesTaxCode = "Invalid sales tax code specified";
constexpr const char* kBadVendor = "Invalid vendor specified";
constexpr const char* kNameExists = "Name specified already exists on file";
// The customer lookup's duplicate: kCustomerDuplicatedPrefix + name + kCustomerDuplicatedSuffix.
constexpr const char* kCustomerDuplicatedPrefix = "The Customer:Job: ";
// Starts with a blank because the name is joined directly in front of it. With the name
// "Baker:Kitchen" the full text is "The Customer:Job: Baker:Kitchen is duplicated in the
// QuickBooks file."
constexpr const char* kCustomerDuplicatedSuffix = " is duplicated in the QuickBooks file.";
constexpr const char* kCommitFailed =
    "Indicated object failed commit.  Check object's errors for details.";
constexpr const char* kEmptyArray = "Empty array passed to GetBy... call";
constexpr const char* kInvalidDateFormat = "Invalid date format";
constexpr const char* kMasterOnly = "This operation is only permitted on the master collection";
constexpr const char* kNotMember = "The specified object is not a member of the collection";
constexpr const char* kCommitErrors =
    "Error(s) occurred during commit.  Check each object's Errors for details.";
constexpr const char* kItemNameInUse =
    "There was an error when saving this Items list.  The name of this list element is already "
    "in use.";
constexpr const char* kNotOnMaster = "This operation is not permitted on the master collection";
constexpr const char* kInvalidCharacter = "This field cantains an invalid character.";
constexpr const char* kFormNotSupported =
    "This operation is not supported for the indicated object type.";
constexpr const char* kInvalidListOrTxnID = "An invalid list or txn ID was passed.";
constexpr const char* kNonUSOnly =
    "This property is only supported for non-US versions of QuickBooks.";
constexpr const char* kRegistryKey = "Unable to create the registry key";

// Messages of err::kInternal (RaiseObjectError).
constexpr const char* kUnknownObjectState = "Unknown Object State";
constexpr const char* kUnknownAddressObjectState = "Unknown Address Object State";
constexpr const char* kUnknownChildObjectState = "Unknown Child Object State";
constexpr const char* kModifyNotSupported = "Modify not supported";
// Differs from kModifyNotSupported only in the case of the first letter. Both are complete
// descriptions, so merging them would change the text that some callers receive.
constexpr const char* kModifyNotSupportedLower = "modify not supported";
constexpr const char* kModifyNotAllowed = "Modify not allowed";
constexpr const char* kXMLModifyNotSupported = "XMLModify not supported";
constexpr const char* kXMLModifyNotAllowed = "XMLModify not allowed";
constexpr const char* kModRqNotSupported = "ModRq not supported";
constexpr const char* kInsertNotAllowed = "Insert not allowed";
constexpr const char* kInsertNotSupported = "Insert not supported";
constexpr const char* kInsertModRqNotAllowed = "InsertModRq not allowed";
// Ends in a blank so that the number can be appended directly: type 7 gives "Unknown Data Type:
// 7". Used on its own the text is incomplete.
constexpr const char* kUnknownDataTypePrefix = "Unknown Data Type: ";  // followed by the type number
constexpr const char* kUnknownItemType = "Unknown ItemType";
constexpr const char* kUnknownItemTypeLower = "Unknown item type";
constexpr const char* kUnknownItem = "Unknown Item";
constexpr const char* kUnknownEntity = "Unknown Entity";
constexpr const char* kUnknownEntityType = "Unknown entity type";
constexpr const char* kUnknownTerm = "Unknown Term";
constexpr const char* kUnknownTransactionType = "Unknown Transaction Type";
constexpr const char* kUnknownOwnerTxnType = "Unknown owner transaction type";
constexpr const char* kBadTypeInGetByType = "Bad type in GetByType";
constexpr const char* kPercentNotAllowed = "Percent not allowed";
constexpr const char* kUnknownCode = "Unknown Code";

// The unknown-field hook's message prefix, followed by the element's tag name.
constexpr const char* kUnknownFieldPrefix = "Unknown Field: ";

// Items.
constexpr const char* kInvalidItemType = "Invalid item type specified";
constexpr const char* kTaxGroupQuantity = "Quantity must be 1 for sales tax group lines";
constexpr const char* kParentItemType = "Parent item type must be the same as the child's";
// Goes with err::kItemQuantityOrFixedAssetDate, as kFixedAssetDate on the next line does; both
// arrive under offset 1105.
constexpr const char* kDiscountQuantity = "Cannot specify Quanity if Item is of type Discount.";
constexpr const char* kFixedAssetDate = "Fixed Assets require a purchase date";
constexpr const char* kFixedAssetDescription = "Fixed Assets require a purchase description";

// Addresses.
constexpr const char* kAddress = "Address error";
constexpr const char* kEmployeeAddressField = "Employee Address";
constexpr const char* kOtherNameAddressField = "OtherName Address";
// This and the four texts after it belong to err::kAddressLength. The maximum differs by part, 41,
// 31, 21, 13 and 31 characters in this order, so the texts are not interchangeable.
constexpr const char* kAddressLineLength = "Address lines cannot exceed 41 characters.";
constexpr const char* kAddressCityLength = "Address city cannot exceed 31 characters.";
constexpr const char* kAddressStateLength = "Address state cannot exceed 21 characters.";
constexpr const char* kAddressPostalCodeLength = "Address postal code cannot exceed 13 characters.";
constexpr const char* kAddressCountryLength = "Address country cannot exceed 31 characters.";

// Accounts.
constexpr const char* kAccountNumberLength = "Account number cannot exceed 7 characters";
constexpr const char* kBankNumberLength = "Bank number cannot exceed 25 characters";
constexpr const char* kAccountDescLength = "Account description cannot exceed 29 characters";
constexpr const char* kParentAccountType = "Parent account type must be the same as childs";

// Tax codes.
constexpr const char* kTaxCodeNameLength = "Sales tax code name cannot exceed 3 characters";
constexpr const char* kTaxCodeDescLength = "Sales tax code description cannot exceed 31 characters";

// Customers and other names.
constexpr const char* kCustomerNameLength = "Customer/Company name cannot exceed 41 characters";
constexpr const char* kSalutationLength = "Salutation cannot exceed 15 characters";
// One text for two fields: it does not tell whether the first or the last name was too long. The
// middle name has a message of its own with a much smaller limit, 5 characters.
constexpr const char* kFirstLastNameLength = "First/Last name cannot exceed 25 characters";
constexpr const char* kMiddleNameLength = "Middle name cannot exceed 5 characters";
constexpr const char* kPhoneLength = "Phone numbers cannot exceed 21 characters";
constexpr const char* kEmailLength = "Email cannot exceed 99 characters";
constexpr const char* kResaleNumberLength = "Resale number cannot exceed 15 characters";
constexpr const char* kCustomerAccountNumberLength = "Account number cannot exceed 99 characters";
constexpr const char* kJobDescLength = "Job description cannot exceed 99 characters";
constexpr const char* kLastNameSameAsFirst = "Last Name cannot be the same as First Name";

// Transaction queries and memos.
constexpr const char* kWithChildrenOneName = "If WithChildren is specified only one name is allowed";
constexpr const char* kMemoLength = "Memo length cannot exceed 4095 characters";

// Vendors.
constexpr const char* kVendorNameLength = "Vendor/Company name cannot exceed 41 characters";
constexpr const char* kContactNameLength = "Contact names cannot exceed 41 characters";
constexpr const char* kNameOnCheckLength = "Names on Checks cannot exceed 41 characters";
// Word for word the same as kNotesLength, which belongs to the to-do notes. Only the number
// separates the two, 1703 for vendors and 2501 for notes.
constexpr const char* kVendorNotesLength = "Notes cannot exceed 4095 characters";
constexpr const char* kVendorTypeLength = "VendorType FullName cannot exceed 159 characters";
constexpr const char* kTermsRefLength = "TermsRef FullName cannot exceed 31 characters";
constexpr const char* kVendorTaxIDLength = "Vendor TaxID cannot exceed 15 characters";
constexpr const char* kVendor1099 = "If EligibleFor1099 is True, Vendor Address and TaxID is required";
constexpr const char* kCallGetBillsAndCredits =
    "You must call GetBillsAndCredits before accessing this property.";

// Journal entries.
constexpr const char* kEntryNumberLength = "EntryNumber cannot exceed 11 characters";
constexpr const char* kJournalUnbalanced = "Journal lines do not balance";
constexpr const char* kJournalNegative = "Journal lines can only contain positive amounts";
constexpr const char* kAccountRequired = "Journal entries require an account on each line with an amount";
constexpr const char* kNeedCustomer = "Transactions to accounts receivable must include a customer";
constexpr const char* kNeedVendor = "Transactions to accounts payable must include a vendor";
constexpr const char* kNonPostingAccount = "Non-posting accounts cannot be used";

// Terms.
constexpr const char* kInvalidTermsType = "Invalid terms type specified";

// XML parser.
constexpr const char* kXmlParserMissing = "Microsoft XML 4.0 parser not installed.";

// Transactions and their lines.
constexpr const char* kGroupLineReadOnly = "Line items within item groups cannot be changed";
constexpr const char* kInvalidItem = "Invalid item specified";
constexpr const char* kUnsupportedItemType = "Unsupported item type for this transaction";
constexpr const char* kVendorMissing = "Vendor does not exist";
constexpr const char* kTermMissing = "Term code does not exist";
constexpr const char* kAPPercentItem = "AP Transactions don't support percentage priced items";
constexpr const char* kAmountReadOnly = "Amount cannot be modified";
constexpr const char* kPropertyNotForTxnType = "This property is not valid for current transaction type";
constexpr const char* kGroupsOnly = "This property applies to item groups only";
constexpr const char* kEntityMissing = "Entity does not exist";
constexpr const char* kNeedCreditCardAccount = "Account type must be Credit Card";
constexpr const char* kCustomerMissing = "Customer code does not exist";
constexpr const char* kClassMissing = "Class code does not exist";
constexpr const char* kItemMissing = "Item code does not exist";
constexpr const char* kSalesTaxCodeMissing = "Sales tax code does not exist";
constexpr const char* kTaxItemInHeader = "Tax item is already included in the transaction header";
constexpr const char* kTaxItemInLines = "Tax item is in already included within the transaction lines";
constexpr const char* kInvalidCustomer = "Invalid customer specified";
// Same wording as kBadAccount in the general block; this one goes with err::kInvalidTxnAccount.
constexpr const char* kInvalidTxnAccount = "Invalid account specified";
constexpr const char* kNeedARAccount = "Account type must be Accounts Receivable";
constexpr const char* kLineNeedsItem = "Transaction lines with amounts must have items";
constexpr const char* kNoLines = "Transactions must have at least one line item";
constexpr const char* kMarkupEstimatesOnly = "Markup property is only valid for estimates";
constexpr const char* kVendorRequired = "Vendor is required for this type of transaction";
constexpr const char* kCustomerRequired = "Customer is required for this type of transaction";
constexpr const char* kAutoApplyWithAppliedTo =
    "Cannot specify transactions to apply ReceivePayments to when IsAutoApply is True";
constexpr const char* kInvalidPaymentMethod = "Invalid payment method specified";
// The blank after the comma that ends the first literal line keeps "Expense, Income, " apart from
// "OtherExpense" once the pieces are joined. The four account types are named in the text only, so
// a change to the accepted set has to be repeated here.
constexpr const char* kInvalidDiscountAccount =
    "Invalid DiscountAccount specified. DiscountAccount should be of type Expense, Income, "
    "OtherExpense or OtherIncome.";
constexpr const char* kPaymentAppliedTwice =
    "Cannot apply more than one payment to the same TxnID in a ReceivePayment.Add call";
constexpr const char* kAppliedExceedsTotal =
    "Total AppliedTos payment amount cannot exceed ReceivePayment.Total";
constexpr const char* kNeedAPAccount = "Account type must be Accounts Payable";
constexpr const char* kTxnTypeNotSet = "The TxnType property has not been set";
constexpr const char* kCurrencyMismatch = "The currencies of your account and customer/vendor must match.";

// Employees.
constexpr const char* kPrintAsLength = "Print As value cannot exceed 41 characters";
constexpr const char* kSSNLength = "Social Security Number (SSN) cannot exceed 15 characters";

// Sales representatives.
constexpr const char* kInitialsLength = "Initials cannot exceed 5 characters";
constexpr const char* kSalesRepEntityLength = "SalesRepEntity FullName cannot exceed 31 characters";
// Either of the two identifiers is enough; the message applies when both are absent.
constexpr const char* kSalesRepNameRequired = "SalesRep Name or ListID must be provided";
constexpr const char* kSalesRepEntityInvalid = "SalesRepEntity is not valid";
constexpr const char* kSalesRepEntityNotFound = "SalesRepEntity not found";

// Checks.
constexpr const char* kCheckNumberToPrint = "You cannot specify a check number for a check to be printed";
constexpr const char* kCheckNeedsBankAccount = "Checks can only be written against bank accounts";

// Customer messages and to-do notes.
constexpr const char* kMessageLength = "Message cannot exceed 101 characters";
constexpr const char* kNotesNull = "Notes cannot be null";
constexpr const char* kNotesLength = "Notes cannot exceed 4095 characters";

// Reports.
constexpr const char* kInvalidBaseReport = "Invalid BaseReport property.";
constexpr const char* kInvalidBasis = "Basis must be Cash or Accural";

// Bill payments.
constexpr const char* kInvalidBillPaymentMethod = "Invalid bill payment method specified.";

// Custom fields and later additions.
constexpr const char* kInvalidDataExtIndex = "Invalid data extension index specified.";
constexpr const char* kAppDefinedOnly = "This operation is only permitted on application defined fields.";
constexpr const char* kNoDataExtGUID = "No GUID has been registered for application defined fields.";
constexpr const char* kDataExtNotDefined = "Specified data extension in not defined for this object type.";
constexpr const char* kInvalidPayrollWageItem = "Invalid payroll wage item specified.";
// Concerns the event GUID, whereas kNoDataExtGUID concerns the one for application defined fields.
// They are separate registrations with separate numbers, 2870 and 2802.
constexpr const char* kNoEventGUID = "QBConnection.RegisterEventGUID has not been called";
constexpr const char* kDepositLineNeedsTxnOrAccount =
    "Deposit lines must include either a TxnId or an Account.";
constexpr const char* kLibraryFeatureMissing = "This version of pavimo does not support this feature.";
constexpr const char* kListTypeNotSet = "The ListType property has not been set or is invalid";

// Terms cast.
constexpr const char* kNotATerm = "Object specified is not a Term class";
}  // namespace msg

}  // namespace Pavimo60
