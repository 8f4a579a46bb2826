#pragma once
// The failure texts of the picture and sound readers, exactly as the engine shows them.

namespace pendulum::media {

// Container and header reader (its own diagnostics).
inline constexpr const char* kMsgBadFileHeader = "不正なファイルヘッダです。";
inline constexpr const char* kMsgFileHeaderShort = "ファイルヘッダの読み込みに失敗しました。";
inline constexpr const char* kMsgEriHeaderUnreadable = "ERI ファイルヘッダを読み込めませんでした。";
inline constexpr const char* kMsgEriBadVersion = "ERI ファイルバージョンが不正です。";
inline constexpr const char* kMsgNoInfoHeader = "画像情報ヘッダが見つかりませんでした。";

// Picture loading.
inline constexpr const char* kMsgImageOpenFailed = "画像ファイルを開けませんでした。";
inline constexpr const char* kMsgImageAllocFailed = "展開する画像バッファを確保できませんでした。";
inline constexpr const char* kMsgImageUnsupported = "未対応の画像フォーマットです。";
inline constexpr const char* kMsgImageDecodeFailed = "画像の展開に失敗しました。";

// Sound loading and playing.
inline constexpr const char* kMsgSoundContainerFailed = "ERI ファイルを開けませんでした。";
inline constexpr const char* kMsgSoundNoInfo = "ファイルに音声情報が含まれていません。";
inline constexpr const char* kMsgSoundUnsupported = "MIO デコーダの初期化に失敗しました。";
inline constexpr const char* kMsgSoundOpenFailed = "MIO ファイルを開けませんでした。";
inline constexpr const char* kMsgSoundNoData = "音声データを取得できませんでした。";

}  // namespace pendulum::media
