// Subscription answers: the adds, queries and deletes of data-event,
// company-file (UI event) and menu-extension subscriptions, kept per kind and
// subscriber. Answered only in the subscription message set, as QuickBooks
// does; an ordinary request for them is refused by the dispatch.
#include <sqlite3.h>

#include "qbsim/Engine.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbSim {

namespace xml = platform::xml;

namespace {

// The stored kind of a delete's SubscriptionType; empty for an unknown one.
std::string KindOfType(std::string_view type) {
  if (type == "Data") return "DataEventSubscription";
  if (type == "UI") return "UIEventSubscription";
  if (type == "UIExtension") return "UIExtensionSubscription";
  return {};
}

}  // namespace

// Chooses the action by the end of the request's name. An add stores the very XML it answers with,
// so a query only has to join stored texts. Names that fit no branch reach ParseFailed at the end.
Answer Engine::Subscription(pugi::xml_node rq, const std::string& name) {
  std::string_view n = name;
  Answer a;
  if (n.ends_with("SubscriptionAddRq")) {
    std::string kind(n.substr(0, n.size() - 5));  // "DataEventSubscription"
    if (kind != "DataEventSubscription" && kind != "UIEventSubscription" && kind != "UIExtensionSubscription")
      ParseFailed();
    auto add = xml::Child(rq, (kind + "Add").c_str());
    if (!add || !xml::Child(add, "COMCallbackInfo")) ParseFailed();
    std::string subscriber = ChildValue(add, "SubscriberID");
    if (subscriber.empty())
      return Error(3000, "The given object ID \"\" in the field \"SubscriberID\" is invalid.");
    // Uniqueness is per kind and subscriber: one subscriber may hold a data-event and a
    // menu-extension subscription together, but not two of the same kind.
    Stmt dup(file_.db(), "SELECT 1 FROM subscriptions WHERE kind=? AND subscriber=?");
    dup.Bind(1, kind).Bind(2, subscriber);
    if (dup.Step())
      return Error(3100, "The name \"" + subscriber + "\" of the list element is already in use.");
    pugi::xml_document d;
    auto r = d.append_child((kind + "Ret").c_str());
    // Copies the children of the Add element in their order, so the Ret carries what the
    // subscriber sent.
    for (auto c : xml::ChildElements(add)) r.append_copy(c);
    a.body = Serialize(r);
    Stmt s(file_.db(), "INSERT INTO subscriptions(kind,subscriber,xml) VALUES(?,?,?)");
    s.Bind(1, kind).Bind(2, subscriber).Bind(3, a.body).Run();
    return a;
  }
  if (n.ends_with("SubscriptionQueryRq")) {
    // Cuts the 7 letters of "QueryRq", so "UIEventSubscriptionQueryRq" gives
    // "UIEventSubscription". An unknown kind isn't refused here; it matches no rows and ends in
    // NoMatch.
    std::string kind(n.substr(0, n.size() - 7));
    std::string subscriber = ChildValue(rq, "SubscriberID");
    Stmt s(file_.db(), "SELECT xml FROM subscriptions WHERE kind=? AND (?='' OR subscriber=?) ORDER BY rowid");
    // The subscriber is bound twice, once for each plain `?`: the first lets an empty one match
    // every row of the kind, the second compares it.
    s.Bind(1, kind).Bind(2, subscriber).Bind(3, subscriber);
    while (s.Step()) a.body += s.Text(0);
    if (a.body.empty()) return NoMatch();
    return a;
  }
  if (n == "SubscriptionDelRq") {
    std::string type = ChildValue(rq, "SubscriptionType"), subscriber = ChildValue(rq, "SubscriberID");
    std::string kind = KindOfType(type);
    if (kind.empty()) ParseFailed();
    Stmt s(file_.db(), "DELETE FROM subscriptions WHERE kind=? AND subscriber=?");
    s.Bind(1, kind).Bind(2, subscriber).Run();
    // Holds the row count of the connection's latest finished insert, update or delete, so no
    // other write may come between Run and this check.
    if (sqlite3_changes(file_.db().Handle()) == 0)
      return Error(3120, "Object \"" + subscriber + "\" specified in the request cannot be found.");
    // This body is joined by hand, so both values from the request must be escaped. The type goes
    // back as the request gave it, "Data" and not the stored kind.
    a.body = "<SubscriptionDelRet><SubscriptionType>" + xml::EscapeText(type) +
             "</SubscriptionType><SubscriberID>" + xml::EscapeText(subscriber) +
             "</SubscriberID></SubscriptionDelRet>";
    return a;
  }
  ParseFailed();
}

}  // namespace QbSim
