"""The scenes the scene harness plays, with the frames (counted from each
scene's start) at which its frames run saves a picture. A scene module adds
its row here."""

SCENES = {
    0x006: [200, 700, 1300],  # Zibex and Torvy on the beach: walking up, face to face, the last lines
    0x032: [150, 700, 1000],  # Torvy and Zibex in Vellgrove: coming up, the gem shown, Torvy walking off
}
