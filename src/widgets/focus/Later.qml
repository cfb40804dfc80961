pragma Singleton
import QtQml

// Runs a function once the current event has been handled: `Later.call(fn)` is Qt.callLater(fn)
// behind a call qmllint can check (6.4 sees Qt.callLater as an untyped property). The function
// keeps Qt.callLater's rules: asked for twice before it runs, it runs once, and it is dropped when
// the object it was written in is gone first.
QtObject {
    function call(fn) {
        Qt.callLater(fn) // qmllint disable type
    }
}
