import QtQuick
import QtQuick.Controls
import Ciravo

// Under the episodes: a spinner while a page loads; after a failed page the failure and a retry
// link; a link for the next page while more exist; else nothing.
Item {
    id: footer
    property bool loading: false
    property bool failed: false
    property bool hasMore: false
    signal loadMoreRequested()

    height: loading || failed || hasMore ? 72 : 24

    BusyIndicator {
        anchors.centerIn: parent
        visible: footer.loading
        running: visible
    }
    Row {
        anchors.centerIn: parent
        visible: !footer.loading && footer.failed
        spacing: 8
        Label {
            objectName: "pageLoadFailed"
            anchors.verticalCenter: parent.verticalCenter
            text: FixedTexts.episodesLoadFailed
            color: Theme.textSecondary
            font: Theme.body
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        LinkButton {
            anchors.verticalCenter: parent.verticalCenter
            text: FixedTexts.footerRetry
            onClicked: footer.loadMoreRequested()
        }
    }
    LinkButton {
        anchors.centerIn: parent
        visible: !footer.loading && !footer.failed && footer.hasMore
        text: FixedTexts.footerLoadMore
        onClicked: footer.loadMoreRequested()
    }
}
