#pragma once

class QObject;

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

// Gives every text style the container's saved text scale and follows its changes while
// `context` lives, so a scale chosen in Settings reaches all open screens at once.
void bindTextScale(state::Container& container, QObject* context);

} // namespace tarvo::app
