#pragma once

// Fixed settings of the program, each in one named place.
namespace Settings {

// Every database file of the program (content, pictures, notes, quizzes and
// usage records) is encrypted with this key. Never write it to a log.
inline constexpr char DatabaseKey[] = "zarVio7k";

// The maker's web host: the web service, the update check and the About
// window's links all use it. A reserved example domain until the maker's real
// host is known.
inline constexpr char MakerHost[] = "www.example.com";

// The application's folder name in the platform's temporary and
// application-data folders.
inline constexpr char AppFolderName[] = "Tessaly";

} // namespace Settings
