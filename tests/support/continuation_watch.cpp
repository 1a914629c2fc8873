#include "support/continuation_watch.h"

#include <QFutureInterfaceBase>
#include <QtGlobal>

#include <atomic>
#include <functional>

#include <dlfcn.h>

namespace velmar::test {

namespace {

std::atomic<bool> watching{false};
std::atomic<int> attachedCount{0};
std::atomic<int> attachedWhileRunningCount{0};

void count(const QFutureInterfaceBase& future) {
    if (!watching.load())
        return;
    ++attachedCount;
    if (!future.isFinished())
        ++attachedWhileRunningCount;
}

// Qt's own definition of a function this file defines again: the program's calls come here first.
template <typename Function> Function qtDefinition(const char* mangledName) {
    void* found = ::dlsym(RTLD_NEXT, mangledName);
    if (!found)
        qFatal("ContinuationWatch: %s is not in Qt Core", mangledName);
    return reinterpret_cast<Function>(found);
}

} // namespace

ContinuationWatch::ContinuationWatch() {
    attachedCount = 0;
    attachedWhileRunningCount = 0;
    watching = true;
}

ContinuationWatch::~ContinuationWatch() {
    watching = false;
}

int ContinuationWatch::attached() const {
    return attachedCount.load();
}

int ContinuationWatch::attachedWhileRunning() const {
    return attachedWhileRunningCount.load();
}

QString ContinuationWatch::describe() const {
    return QStringLiteral("%1 continuations attached to futures, %2 of them while their future ran")
        .arg(attached())
        .arg(attachedWhileRunning());
}

} // namespace velmar::test

// Every QFuture::then() and its kin reach Qt Core through one of these two; the program's calls
// bind to the definitions here, which count the attach and go on to Qt's.
using Continuation = std::function<void(const QFutureInterfaceBase&)>;

void QFutureInterfaceBase::setContinuation(Continuation func) {
    velmar::test::count(*this);
    using Definition = void (*)(QFutureInterfaceBase*, Continuation);
    static const auto qt = velmar::test::qtDefinition<Definition>(
        "_ZN20QFutureInterfaceBase15setContinuationESt8functionIFvRKS_EE");
    qt(this, std::move(func));
}

void QFutureInterfaceBase::setContinuation(Continuation func,
                                           QFutureInterfaceBasePrivate* continuationFutureData) {
    velmar::test::count(*this);
    using Definition = void (*)(QFutureInterfaceBase*, Continuation, QFutureInterfaceBasePrivate*);
    static const auto qt = velmar::test::qtDefinition<Definition>(
        "_ZN20QFutureInterfaceBase15setContinuationESt8functionIFvRKS_EEP27"
        "QFutureInterfaceBasePrivate");
    qt(this, std::move(func), continuationFutureData);
}
