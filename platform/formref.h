#pragma once

// The default instance of a form: the first touch creates and loads it, an unloaded form is
// created and loaded again at its next touch, as the original toolkit did.

#include "platform/vbform.h"

#include <QPointer>
#include <functional>

namespace plat {

template <class T> class FormRef {
public:
    using Factory = std::function<T*()>;

    explicit FormRef(Factory factory)
        : m_factory(std::move(factory)) {}
    FormRef(const FormRef&) = delete;
    FormRef& operator=(const FormRef&) = delete;

    T* operator->() { return &get(); }
    T& operator*() { return get(); }

    T& get() {
        dropUnloaded();
        if (!m_ptr) m_ptr = m_factory();
        m_ptr->load();
        return *m_ptr;
    }

    // The instance if it exists, without loading it.
    T* peek() {
        dropUnloaded();
        return m_ptr.data();
    }

    bool isLoaded() {
        dropUnloaded();
        return m_ptr && m_ptr->isLoaded();
    }

    // Unload: QueryUnload may refuse (false). The instance is freed afterwards.
    bool unload(int mode = vbFormCode) {
        if (!peek()) return true;
        if (!m_ptr->unload(mode)) return false;
        dropUnloaded();
        return true;
    }

    // Frees the instance without asking it (program end, tests).
    void destroy() {
        if (m_ptr) delete m_ptr.data();
        m_ptr = nullptr;
    }

private:
    void dropUnloaded() {
        if (m_ptr && m_ptr->isUnloaded()) {
            // It may be inside one of its own handlers right now.
            m_ptr->deleteLater();
            m_ptr = nullptr;
        }
    }

    Factory m_factory;
    QPointer<T> m_ptr;
};

} // namespace plat
