import QtQuick
import Pedalwick

// A push-first question (before a quit or a start that would lose a workout) over the dimmed window: push it
// first, go on without pushing, or cancel; Escape cancels.
ChoiceAlert {
    id: alert

    property PushFirstQuestion question: null

    shown: alert.question?.asking ?? false
    message: alert.question?.message ?? ""
    informativeText: alert.question?.informativeText ?? ""
    choices: [{title: alert.question?.firstButton ?? "", tint: Theme.lime},
              {title: alert.question?.secondButton ?? "", tint: Theme.magenta},
              {title: alert.question?.thirdButton ?? "", tint: Theme.ink}]
    onChosen: (index) => alert.question.choose(index)
}
