pragma Singleton
import QtQuick
import Ciravo

// The palette and text styles of the current theme mode. Switching modes blends every colour over
// 200 ms.
QtObject {
    id: theme

    readonly property bool dark: ThemeMode.dark
    // 0 = light, 1 = dark; animated so that every colour below crossfades.
    property real mix: ThemeMode.dark ? 1 : 0
    Behavior on mix { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    // True from a mode switch until the crossfade ends (set before the first colour moves): icons
    // keep their colour meanwhile and take the new one at the end (see Icon).
    readonly property bool switching: mix !== (ThemeMode.dark ? 1 : 0)

    function pick(light, darkColor) {
        return Qt.rgba(light.r + (darkColor.r - light.r) * mix,
                       light.g + (darkColor.g - light.g) * mix,
                       light.b + (darkColor.b - light.b) * mix,
                       light.a + (darkColor.a - light.a) * mix)
    }

    readonly property color accent: "#E0492F"
    readonly property color primary: pick(Qt.color("#E0492F"), Qt.color("#F0573A"))
    readonly property color textOnPrimary: "#FFFFFF"
    readonly property color background: pick(Qt.color("#FFFFFF"), Qt.color("#100D0D"))
    readonly property color text: pick(Qt.color("#161210"), Qt.color("#FFFFFF"))
    readonly property color textSecondary: pick(Qt.color("#4C4642"), Qt.color("#C2BBB8"))
    readonly property color textMuted: "#8C8481"
    readonly property color surface: pick(Qt.color("#F8F7F6"), Qt.color("#1B1717"))
    readonly property color container: pick(Qt.color("#F0EDEC"), Qt.color("#241F1F"))
    readonly property color border: pick(Qt.color("#E6E2E0"), Qt.color("#3A3433"))
    readonly property color accentDark: pick(Qt.color("#B23A23"), Qt.color("#C8442B"))
    readonly property color textOnAccent: "#161210"
    readonly property color textOnBadge: "#121212"
    readonly property color accentTint: "#1AE0492F"
    readonly property color hover: dark ? Qt.rgba(1, 1, 1, 0.10) : Qt.rgba(0, 0, 0, 0.12)
    readonly property color closeHover: "#E81123"
    readonly property color closeHoverInk: "#FFFFFF"
    readonly property color lanBadge: "#E6E0492F"
    readonly property color modalScrim: "#80000000"
    readonly property color destructive: "#D32F2F"
    readonly property color success: "#2E9E5B"
    // Snack bars stand out against the page: light on dark, dark on light.
    readonly property color snackBar: dark ? "#F0EDEC" : "#2B2525"
    readonly property color textOnSnackBar: dark ? "#161210" : "#FFFFFF"
    readonly property color textOnError: "#FFFFFF"
    // Nothing drawn (a background that only shows on hover, for instance).
    readonly property color none: "transparent"

    // Over video the page is dark in both modes.
    readonly property color mediaBackground: "#000000"
    readonly property color onMedia: "#FFFFFF"
    readonly property color mediaScrimTop: "#B3000000"
    readonly property color mediaScrimBottom: "#CC000000"
    readonly property color mediaScrimClear: "#00000000"
    readonly property color mediaButton: "#66000000"
    readonly property color mediaPanel: "#E6181414"
    readonly property color mediaPanelBorder: "#33FFFFFF"
    readonly property color onMediaSecondary: "#CCFFFFFF"
    // Marks drawn over cover art: badges, the selected tile's shade.
    readonly property color coverBadge: "#B8000000"
    readonly property color coverSelectedShade: "#59000000"
    readonly property color selectionMarkBorder: "#9E9E9E"
    // Shadows under raised cards and popovers, and the floating input bar.
    readonly property color cardShadow: dark ? "#59000000" : "#14000000"
    readonly property color popoverShadow: dark ? "#80000000" : "#1F000000"
    readonly property color inputBarShadow: dark ? "#73000000" : "#1A000000"
    readonly property color inputBar: dark ? "#F0292424" : "#F5FFFFFF"
    readonly property color accentSoft: "#1FE0492F"

    // The file selection sheet and the series name dialog are light in both modes.
    readonly property color sheet: "#FFFFFF"
    readonly property color sheetInk: "#161210"
    readonly property color sheetInkSecondary: "#4C4642"
    readonly property color sheetInkMuted: "#8C8481"
    readonly property color sheetLine: "#E6E2E0"
    readonly property color sheetHandle: "#D0CBC9"
    readonly property color sheetChip: "#F3F1F0"
    readonly property color sheetHover: "#F7F5F4"
    readonly property color sheetFieldBorder: "#D6D1CF"
    readonly property color sheetScrim: "#73000000"
    readonly property color sheetBusyVeil: "#B3FFFFFF"
    // The film-info hero: the shade over the backdrop (light at the top, near black at its foot),
    // the cover's shadow, the floating back button, and the watch button with the keyboard focus.
    readonly property color heroShadeTop: Qt.rgba(0, 0, 0, 0.15)
    readonly property color heroShadeBottom: Qt.rgba(0.03, 0.02, 0.02, 0.88)
    readonly property color coverShadow: Qt.rgba(0, 0, 0, 0.35)
    readonly property color floatingButton: Qt.rgba(0, 0, 0, 0.45)
    readonly property color floatingButtonHover: Qt.rgba(0, 0, 0, 0.65)
    readonly property color focusFill: "#FFFFFF"
    readonly property color accentGlow: Qt.rgba(0xE0 / 255, 0x49 / 255, 0x2F / 255, 0.55)
    // Behind modal sheets.
    readonly property color scrim: Qt.rgba(0, 0, 0, 0.45)
    // Error marks and the player's seek bar.
    readonly property color error: "#E53935"

    // Text styles (sizes in device-independent pixels).
    readonly property string fontFamily: Qt.application.font.family
    readonly property font body: Qt.font({ family: fontFamily, pixelSize: 14, weight: Font.Normal })
    readonly property font bodySmall: Qt.font({ family: fontFamily, pixelSize: 12, weight: Font.Normal })
    readonly property font bodyBold: Qt.font({ family: fontFamily, pixelSize: 14, weight: Font.Bold })
    readonly property font label: Qt.font({ family: fontFamily, pixelSize: 11, weight: Font.Bold, letterSpacing: 0.5 })
    readonly property font heading3: Qt.font({ family: fontFamily, pixelSize: 17, weight: Font.DemiBold })
    readonly property font appBarTitle: Qt.font({ family: fontFamily, pixelSize: 20, weight: Font.DemiBold })
}
