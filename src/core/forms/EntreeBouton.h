#pragma once
// Return and keypad Enter on a push button that is not the dialog's default: the button
// that has the focus is pressed, as Space presses it, while elsewhere in the dialog these
// keys keep doing what they did (the dialog gains no default button).

class QPushButton;

namespace sotrix {

// Makes `bouton` answer Return and keypad Enter when it has the focus, and never be its
// dialog's default.
void entreePresse(QPushButton* bouton);

}  // namespace sotrix
