#include "platform/controlhost/WindowStart.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/shell/Display.h"

namespace controlhost {
namespace {

// The start in progress: what to say, and what Qt reported meanwhile.
struct Starting {
  NoDisplay say;
  QtMessageHandler previous = nullptr;
  // Qt's word on the display ("could not connect to display :9"): a
  // platform's own, before the plugin loader's ("Could not find the Qt
  // platform plugin "wayland"").
  std::string reason;
  bool platformsWord = false;
  struct Held {
    QtMsgType type;
    QString file, function, category, text;
    int line;
  };
  std::vector<Held> held;
};
Starting* gStarting = nullptr;

void WhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  Starting& s = *gStarting;
  if (type == QtFatalMsg) {
    // Qt gives up on every platform plugin and would abort now.
    platform::shell::SayNoDisplay(s.say.program, s.say.what, s.reason, s.say.instead);
    std::_Exit(2);
  }
  const QString category = QString::fromLatin1(context.category ? context.category : "");
  if (category.startsWith(QStringLiteral("qt.qpa")) && !s.platformsWord) {
    const bool platforms = category != QStringLiteral("qt.qpa.plugin");
    if (s.reason.empty() || platforms) s.reason = text.toStdString();
    s.platformsWord = platforms;
  }
  s.held.push_back({type, QString::fromLatin1(context.file ? context.file : ""),
                    QString::fromLatin1(context.function ? context.function : ""), category, text, context.line});
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, const NoDisplay& say) {
  if (!platform::shell::DisplayNamed()) {
    platform::shell::SayNoDisplay(say.program, say.what, "", say.instead);
    return nullptr;
  }
  Starting starting{say, nullptr, {}, false, {}};
  gStarting = &starting;
  starting.previous = qInstallMessageHandler(&WhileStarting);
  auto app = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(starting.previous);
  gStarting = nullptr;
  // The start went well: what Qt said on the way goes where it would have gone.
  for (const auto& h : starting.held) {
    const QByteArray file = h.file.toUtf8(), function = h.function.toUtf8(), category = h.category.toUtf8();
    const QMessageLogContext context(file.constData(), h.line, function.constData(), category.constData());
    qt_message_output(h.type, context, h.text);
  }
  return app;
}

}  // namespace controlhost
