#include "platform/scripted_host.h"

#include "bridge/NDKHelper.h"
#include "platform/trace_writer.h"

void ScriptedHost::install() {
    NDKHelper::setHostSender([this](const std::string& envelope) {
        sent_.push_back(envelope);
        if (answerer_) answerer_(envelope);
    });
    // The bridge's own observer sees both directions, including text that
    // fails to parse, before anything is dispatched.
    NDKHelper::setTraceObserver([this](bool outgoing, const std::string& text) {
        if (outgoing) trace_.hostOut(text);
        else trace_.hostIn(text);
    });
    installed_ = true;
}

void ScriptedHost::uninstall() {
    if (!installed_) return;
    NDKHelper::setHostSender(nullptr);
    NDKHelper::setTraceObserver(nullptr);
    installed_ = false;
}

void ScriptedHost::deliver(const std::string& text) { NDKHelper::receiveFromHost(text); }
