<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="tr">
<context>
    <name>App</name>
    <message>
        <source>Orvel davranışı</source>
        <translation>Orvel behavior</translation>
    </message>
    <message>
        <source>Tam ekran uyarı</source>
        <translation>Full-screen alert</translation>
    </message>
    <message>
        <source>Bildirimler</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Notch arayüzü</source>
        <translation>Notch interface</translation>
    </message>
    <message>
        <source>tam ekran uyarı kapalı</source>
        <translation>full-screen alert off</translation>
    </message>
    <message>
        <source>bildirim kapalı</source>
        <translation>notifications off</translation>
    </message>
    <message>
        <source>notch kapalı</source>
        <translation>notch off</translation>
    </message>
    <message>
        <source>her şey açık</source>
        <translation>everything on</translation>
    </message>
    <message>
        <source>Orvel</source>
        <translation>Orvel</translation>
    </message>
</context>
<context>
    <name>CalendarKit</name>
    <message>
        <source>%@ (ve %lld sorun daha)</source>
        <translation>%@ (and %lld more)</translation>
    </message>
    <message>
        <source>Etkinlik kimliği alınamadı</source>
        <translation>Could not get the event’s identifier</translation>
    </message>
    <message>
        <source>macOS Takvim üzerinden katılım yanıtı gönderilemiyor. Google veya Outlook hesabını Orvel'a doğrudan bağlayarak yanıt verebilirsin.</source>
        <translation>Replies to invitations cannot be sent through the system calendar. Connect your Google or Outlook account to Orvel directly to reply.</translation>
    </message>
    <message>
        <source>(Başlıksız)</source>
        <translation>(Untitled)</translation>
    </message>
</context>
<context>
    <name>EventStore</name>
    <message>
        <source>%@ yazılamadı: %@</source>
        <translation>Could not write %@: %@</translation>
    </message>
    <message>
        <source>%@ okunamayan satırlar içeriyor; içeriği kaybolmasın diye değiştirilmedi</source>
        <translation>%@ contains lines that could not be read; left unchanged so that nothing is lost</translation>
    </message>
    <message>
        <source>Takvim klasörü oluşturulamadı: %@</source>
        <translation>Could not create the calendar folder: %@</translation>
    </message>
    <message>
        <source>%@: bilinmeyen saat dilimi “%@”; saatler yerel saat sayıldı</source>
        <translation>%@: unknown time zone “%@”; times taken as local time</translation>
    </message>
    <message>
        <source>%@: “%@” etkinliğinin başlangıcı (DTSTART) yok; atlandı</source>
        <translation>%@: event “%@” has no start (DTSTART); skipped</translation>
    </message>
    <message>
        <source>%@: “%@” yinelemesi çok fazla tekrar üretiyor; sonrası alınmadı</source>
        <translation>%@: the recurrence of “%@” repeats too often; later occurrences left out</translation>
    </message>
    <message>
        <source>%@: “%@” yinelemesi hiçbir tarihe denk gelmiyor; yinelenmedi</source>
        <translation>%@: the recurrence of “%@” never falls on a date; not repeated</translation>
    </message>
    <message>
        <source>%@: dosya çok büyük (%lld MB); okunmadı</source>
        <translation>%@: file too large (%lld MB); not read</translation>
    </message>
    <message>
        <source>%@: dosya açılamadı</source>
        <translation>%@: could not open the file</translation>
    </message>
    <message>
        <source>%@: klasör okunamadı</source>
        <translation>%@: could not read the folder</translation>
    </message>
    <message>
        <source>%@: bu aralıkta çok fazla etkinlik var; sonrası alınmadı</source>
        <translation>%@: too many events in this period; the rest left out</translation>
    </message>
    <message>
        <source>%@: iCalendar takvimi olarak okunamadı</source>
        <translation>%@: could not be read as an iCalendar calendar</translation>
    </message>
    <message>
        <source>Tüm gün etkinlikleri yalnız tam günlerle kaydırılabilir</source>
        <translation>All-day events can only be moved by whole days</translation>
    </message>
    <message>
        <source>Etkinliğin başlangıcı yok</source>
        <translation>The event has no start</translation>
    </message>
</context>
<context>
    <name>MeetingLinks</name>
    <message>
        <source>Bağlantı</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Toplantıya katıl</source>
        <translation>Join meeting</translation>
    </message>
    <message>
        <source>Zoom'a katıl</source>
        <translation>Join Zoom</translation>
    </message>
    <message>
        <source>Meet'e katıl</source>
        <translation>Join Meet</translation>
    </message>
    <message>
        <source>Teams'e katıl</source>
        <translation>Join Teams</translation>
    </message>
    <message>
        <source>Webex'e katıl</source>
        <translation>Join Webex</translation>
    </message>
    <message>
        <source>Whereby'a katıl</source>
        <translation>Join Whereby</translation>
    </message>
    <message>
        <source>Jitsi'ye katıl</source>
        <translation>Join Jitsi</translation>
    </message>
    <message>
        <source>FaceTime'a katıl</source>
        <translation>Join FaceTime</translation>
    </message>
    <message>
        <source>Gather'a katıl</source>
        <translation>Join Gather</translation>
    </message>
    <message>
        <source>Chime'a katıl</source>
        <translation>Join Chime</translation>
    </message>
    <message>
        <source>Discord'a katıl</source>
        <translation>Join Discord</translation>
    </message>
    <message>
        <source>Skype'a katıl</source>
        <translation>Join Skype</translation>
    </message>
    <message>
        <source>GoTo'ya katıl</source>
        <translation>Join GoTo</translation>
    </message>
    <message>
        <source>BlueJeans'e katıl</source>
        <translation>Join BlueJeans</translation>
    </message>
    <message>
        <source>RingCentral'a katıl</source>
        <translation>Join RingCentral</translation>
    </message>
    <message>
        <source>Around'a katıl</source>
        <translation>Join Around</translation>
    </message>
    <message>
        <source>Livestorm'a katıl</source>
        <translation>Join Livestorm</translation>
    </message>
    <message>
        <source>Tuple'a katıl</source>
        <translation>Join Tuple</translation>
    </message>
    <message>
        <source>Uygulama</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Sistem</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Ayrıl</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>Sekmeye git</source>
        <translation>Go to tab</translation>
    </message>
    <message>
        <source>Bu bağlantı açılamıyor</source>
        <translation>This link can't be opened</translation>
    </message>
    <message>
        <source>Toplantının uygulaması yüklü değil</source>
        <translation>The meeting's app isn't installed</translation>
    </message>
    <message>
        <source>Toplantı bağlantısı açılamadı</source>
        <translation>The meeting link couldn't be opened</translation>
    </message>
</context>
<context>
    <name>NotificationsKit</name>
    <message>
        <source>Katıl</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>5 dk ertele</source>
        <translation>Snooze 5 min</translation>
    </message>
    <message>
        <source>Kapat</source>
        <translation>Dismiss</translation>
    </message>
</context>
<context>
    <name>OrvelCore</name>
    <message>
        <source>%@ kabul etti</source>
        <translation>%@ accepted</translation>
    </message>
    <message>
        <source>%@ ve %lld kişi kabul etti</source>
        <translation>%@ and %lld more accepted</translation>
    </message>
    <message>
        <source>%lld yanıt yok</source>
        <translation>%lld awaiting reply</translation>
    </message>
    <message>
        <source>yanıt yok</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>kabul etti</source>
        <translation>accepted</translation>
    </message>
    <message>
        <source>gelmiyor</source>
        <translation>declined</translation>
    </message>
    <message>
        <source>belki</source>
        <translation>maybe</translation>
    </message>
    <message>
        <source>%lld sn</source>
        <translation>%lld s</translation>
    </message>
    <message>
        <source>%lld dk</source>
        <translation>%lld min</translation>
    </message>
    <message>
        <source>%lld sa</source>
        <translation>%lld h</translation>
    </message>
    <message>
        <source>%lld gün</source>
        <translation>%lld d</translation>
    </message>
    <message>
        <source>gün seçilmedi</source>
        <translation>no days chosen</translation>
    </message>
    <message>
        <source>her gün</source>
        <translation>every day</translation>
    </message>
    <message>
        <source>harici ekran bağlı</source>
        <translation>external display connected</translation>
    </message>
    <message>
        <source>ekran yansıtılıyor</source>
        <translation>display mirroring on</translation>
    </message>
    <message>
        <source>güç adaptörü bağlı</source>
        <translation>power adapter connected</translation>
    </message>
    <message>
        <source>pil en az %%%lld</source>
        <translation>battery at least %lld%%</translation>
    </message>
    <message>
        <source>pil en fazla %%%lld</source>
        <translation>battery at most %lld%%</translation>
    </message>
    <message>
        <source>işlemci en az %%%lld</source>
        <translation>CPU at least %lld%%</translation>
    </message>
    <message>
        <source>son %@ içinde kullanıldı</source>
        <translation>used in the last %@</translation>
    </message>
    <message>
        <source>“%@” ağına bağlı</source>
        <translation>connected to network “%@”</translation>
    </message>
    <message>
        <source>ses çalıyor</source>
        <translation>audio playing</translation>
    </message>
    <message>
        <source>“%@” birimi bağlı</source>
        <translation>volume “%@” mounted</translation>
    </message>
    <message>
        <source>“%@” Bluetooth ile bağlı</source>
        <translation>“%@” connected via Bluetooth</translation>
    </message>
    <message>
        <source>%@ çalışıyor</source>
        <translation>%@ running</translation>
    </message>
    <message>
        <source>%@ önde</source>
        <translation>%@ in front</translation>
    </message>
    <message>
        <source>“%@” süreci çalışıyor</source>
        <translation>process “%@” running</translation>
    </message>
    <message>
        <source>ekran kilitli</source>
        <translation>screen locked</translation>
    </message>
    <message>
        <source>%@ %@–%@</source>
        <translation>%@ %@–%@</translation>
    </message>
    <message>
        <source>koşul yok — hiçbir zaman çalışmaz</source>
        <translation>no conditions — never runs</translation>
    </message>
    <message>
        <source> veya </source>
        <translation> or </translation>
    </message>
    <message>
        <source> ve </source>
        <translation> and </translation>
    </message>
    <message>
        <source>Bugün</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Yarın</source>
        <translation>Tomorrow</translation>
    </message>
    <message>
        <source>Dün</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>Sistem dili</source>
        <translation>System language</translation>
    </message>
    <message>
        <source>%@ kaldı</source>
        <translation>%@ left</translation>
    </message>
    <message>
        <source>İşlemci</source>
        <translation>CPU</translation>
    </message>
    <message>
        <source>Bellek</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>Disk</source>
        <translation>Disk</translation>
    </message>
    <message>
        <source>Pil</source>
        <translation>Battery</translation>
    </message>
    <message>
        <source>Uygulamalar</source>
        <translation>Apps</translation>
    </message>
    <message>
        <source>Ağ</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>Ekran paylaşımı veya kamera kullanımda</source>
        <translation>Screen sharing or camera in use</translation>
    </message>
    <message>
        <source>Odaklanma modu etkin</source>
        <translation>Focus mode on</translation>
    </message>
    <message>
        <source>Ekran kilitli</source>
        <translation>Screen locked</translation>
    </message>
    <message>
        <source>Bu toplantıya zaten katıldın</source>
        <translation>You already joined this meeting</translation>
    </message>
    <message>
        <source>Tam ekran bir uygulama önde</source>
        <translation>A full-screen app is in front</translation>
    </message>
    <message>
        <source>%lld sa %lld dk</source>
        <translation>%lld h %lld min</translation>
    </message>
    <message>
        <source>Süre</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Bitiş saati</source>
        <translation>End time</translation>
    </message>
    <message>
        <source>Pomodoro</source>
        <translation>Pomodoro</translation>
    </message>
    <message>
        <source>Uzun süreler için ok tuşları 15 dakika atlar.</source>
        <translation>For long durations, the arrow keys step by 15 minutes.</translation>
    </message>
    <message>
        <source>Saat gelince biter — uyku ve saat dilimi değişse bile.</source>
        <translation>Ends at the set time — even across sleep or a time zone change.</translation>
    </message>
    <message>
        <source>Tur bitince mola kendiliğinden başlar.</source>
        <translation>The break starts on its own when a round ends.</translation>
    </message>
    <message>
        <source>%lld tur · %@</source>
        <translation>%lld rounds · %@</translation>
    </message>
    <message>
        <source>Ayar dosyası tanınmayan %lld modül için ayar içeriyor (ilki: “%@”)</source>
        <translation>The settings file holds settings for %lld unknown modules (the first: “%@”)</translation>
    </message>
    <message>
        <source>Ayarlar kaydedilemedi; önceki ayarlar geçerli</source>
        <translation>The settings could not be saved; the previous settings stay in effect</translation>
    </message>
</context>
<context>
    <name>OrvelUI</name>
    <message>
        <source>Toplantıya katılınamadı</source>
        <translation>Couldn't join the meeting</translation>
    </message>
    <message>
        <source>%@, %lld dakika içinde başlıyor (%@)</source>
        <translation>%@ starts in %lld min (%@)</translation>
    </message>
    <message>
        <source>Toplantı</source>
        <translation>Meeting</translation>
    </message>
    <message>
        <source>Toplantın yaklaşıyor</source>
        <translation>Your meeting is coming up</translation>
    </message>
    <message>
        <source>Örnek Toplantı</source>
        <translation>Sample Meeting</translation>
    </message>
    <message>
        <source>Gündem:
- Sprint durumu
https://meet.google.com/orv-elde-bug
- Riskler</source>
        <translation>Agenda:
- Sprint status
https://meet.google.com/orv-elde-bug
- Risks</translation>
    </message>
    <message>
        <source>Bu takvim kaynağı yazmayı desteklemiyor.</source>
        <translation>This calendar source does not support writing.</translation>
    </message>
    <message>
        <source>Derin çalışma</source>
        <translation>Deep work</translation>
    </message>
    <message>
        <source>Katıl</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>devam ediyor</source>
        <translation>in progress</translation>
    </message>
    <message>
        <source>saat %@</source>
        <translation>at %@</translation>
    </message>
    <message>
        <source>%lld katılma seçeneği</source>
        <translation>%lld ways to join</translation>
    </message>
    <message>
        <source>Şu an</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>Sıradaki</source>
        <translation>Up next</translation>
    </message>
    <message>
        <source>bitişine</source>
        <translation>until end</translation>
    </message>
    <message>
        <source>başlamasına</source>
        <translation>until start</translation>
    </message>
    <message>
        <source>Takvim erişimi verilmedi</source>
        <translation>No calendar access</translation>
    </message>
    <message>
        <source>Takvim geçici olarak erişilemiyor</source>
        <translation>Calendar temporarily unavailable</translation>
    </message>
    <message>
        <source>Takvim henüz okunmadı</source>
        <translation>Calendar not read yet</translation>
    </message>
    <message>
        <source>Güncel</source>
        <translation>Up to date</translation>
    </message>
    <message>
        <source>%@ önce</source>
        <translation>%@ ago</translation>
    </message>
    <message>
        <source>%lld toplantı aynı anda başlıyor</source>
        <translation>%lld meetings start at the same time</translation>
    </message>
    <message>
        <source>Yaklaşan toplantı yok</source>
        <translation>No upcoming meetings</translation>
    </message>
    <message>
        <source>Ayarlar…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>Zorla Sil…</source>
        <translation>Force Delete…</translation>
    </message>
    <message>
        <source>Çıkış</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Orvel, yaklaşan toplantı yok</source>
        <translation>Orvel, no upcoming meetings</translation>
    </message>
    <message>
        <source>Orvel, %@</source>
        <translation>Orvel, %@</translation>
    </message>
</context>
<context>
    <name>OverlayKit</name>
    <message>
        <source>Şimdi başlıyor</source>
        <translation>Starting now</translation>
    </message>
    <message>
        <source>Başlamasına</source>
        <translation>Starts in</translation>
    </message>
    <message>
        <source>Başladı</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>%lld katılımcı</source>
        <translation>%lld invited</translation>
    </message>
    <message>
        <source>+%lld kişi daha</source>
        <translation>+%lld more</translation>
    </message>
    <message>
        <source>düzenleyen</source>
        <translation>organizer</translation>
    </message>
    <message>
        <source>Hazır</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Mikrofon açık</source>
        <translation>Microphone on</translation>
    </message>
    <message>
        <source>Mikrofon kapalı</source>
        <translation>Microphone off</translation>
    </message>
    <message>
        <source>Mikrofon durumu bilinmiyor</source>
        <translation>Microphone state unknown</translation>
    </message>
    <message>
        <source>Ses açık</source>
        <translation>Sound on</translation>
    </message>
    <message>
        <source>Ses kısık</source>
        <translation>Sound muted</translation>
    </message>
    <message>
        <source>Ses durumu bilinmiyor</source>
        <translation>Sound state unknown</translation>
    </message>
    <message>
        <source>Kamera açık</source>
        <translation>Camera on</translation>
    </message>
    <message>
        <source>Kamera kapalı</source>
        <translation>Camera off</translation>
    </message>
    <message>
        <source>2 dk ertele</source>
        <translation>Snooze 2 min</translation>
    </message>
    <message>
        <source>5 dk ertele</source>
        <translation>Snooze 5 min</translation>
    </message>
    <message>
        <source>Bugün bu toplantıyı atla</source>
        <translation>Skip this meeting today</translation>
    </message>
    <message>
        <source>Sırada</source>
        <translation>Up next</translation>
    </message>
    <message>
        <source>Odak çalınmadı — yazmaya devam edebilirsin.</source>
        <translation>Your focus was not taken — you can keep typing.</translation>
    </message>
</context>
<context>
    <name>Shortcuts</name>
    <message>
        <source>Sıradaki toplantıya katıl</source>
        <translation>Join next meeting</translation>
    </message>
    <message>
        <source>Paneli aç/kapat</source>
        <translation>Show/hide panel</translation>
    </message>
    <message>
        <source>Notch'u aç/kapat</source>
        <translation>Show/hide notch</translation>
    </message>
    <message>
        <source>Uyarıyı ertele</source>
        <translation>Snooze alert</translation>
    </message>
    <message>
        <source>Uyarıyı kapat</source>
        <translation>Dismiss alert</translation>
    </message>
    <message>
        <source>Uyanık tutmayı aç/kapat</source>
        <translation>Turn keep-awake on/off</translation>
    </message>
    <message>
        <source>Pencere: sol yarı</source>
        <translation>Window: left half</translation>
    </message>
    <message>
        <source>Pencere: sağ yarı</source>
        <translation>Window: right half</translation>
    </message>
    <message>
        <source>Pencere: üst yarı</source>
        <translation>Window: top half</translation>
    </message>
    <message>
        <source>Pencere: alt yarı</source>
        <translation>Window: bottom half</translation>
    </message>
    <message>
        <source>Pencere: tam ekran</source>
        <translation>Window: full screen</translation>
    </message>
    <message>
        <source>Pencere: ortala</source>
        <translation>Window: center</translation>
    </message>
</context>
<context>
    <name>NotchKit</name>
    <message>
        <source>Toplantı</source>
        <translation>Meeting</translation>
    </message>
    <message>
        <source>Bugün</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Araçlar</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Aç: tıkla</source>
        <translation>Open: click</translation>
    </message>
</context>
<context>
    <name>EventStore</name>
    <message>
        <source>Masaüstü takvim hizmeti zamanında yanıt vermedi</source>
        <translation>The desktop calendar service did not answer in time</translation>
    </message>
    <message>
        <source>%@ açılamadı: %@</source>
        <translation>Could not open %@: %@</translation>
    </message>
    <message>
        <source>%@ okunamadı: %@</source>
        <translation>Could not read %@: %@</translation>
    </message>
    <message>
        <source>Masaüstü takvimi davetlere yanıt gönderemiyor</source>
        <translation>The desktop calendar cannot send replies to invitations</translation>
    </message>
</context>
<context>
    <name>SettingsUI</name>
    <message>
        <source>Bildirim</source>
        <translation>Notification</translation>
    </message>
    <message>
        <source>Bildirimler birkaç saniyede kaybolabilir. Kalıcı kalmasını istiyorsan Sistem Ayarları › Bildirimler bölümünden Orvel için “Uyarılar” stilini seç.</source>
        <translation>Notifications may disappear after a few seconds. To keep them on screen, make Orvel’s notifications persistent in your desktop’s notification settings.</translation>
    </message>
    <message>
        <source>Toplantıdan önce bildir</source>
        <translation>Notify before a meeting</translation>
    </message>
    <message>
        <source>Kapalı</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>2 dk önce</source>
        <translation>2 min before</translation>
    </message>
    <message>
        <source>5 dk önce</source>
        <translation>5 min before</translation>
    </message>
    <message>
        <source>10 dk önce</source>
        <translation>10 min before</translation>
    </message>
    <message>
        <source>15 dk önce</source>
        <translation>15 min before</translation>
    </message>
    <message>
        <source>Tam ekran uyarı</source>
        <translation>Full-screen alert</translation>
    </message>
    <message>
        <source>Uyarı odağı asla çalmaz: yazmaya devam edebilir, Esc ile kapatabilirsin.</source>
        <translation>The alert never steals focus: you can keep typing and close it with Esc.</translation>
    </message>
    <message>
        <source>Tam ekran uyarı göster</source>
        <translation>Show the full-screen alert</translation>
    </message>
    <message>
        <source>Ne kadar önce çıksın</source>
        <translation>How early it appears</translation>
    </message>
    <message>
        <source>15 sn</source>
        <translation>15 s</translation>
    </message>
    <message>
        <source>30 sn</source>
        <translation>30 s</translation>
    </message>
    <message>
        <source>1 dk</source>
        <translation>1 min</translation>
    </message>
    <message>
        <source>2 dk</source>
        <translation>2 min</translation>
    </message>
    <message>
        <source>5 dk</source>
        <translation>5 min</translation>
    </message>
    <message>
        <source>Arka plan koyuluğu</source>
        <translation>Background darkness</translation>
    </message>
    <message>
        <source>Yalnızca arka plana uygulanır; düğmeler her zaman okunur kalır.</source>
        <translation>Applies to the background only; the buttons always stay readable.</translation>
    </message>
    <message>
        <source>Yanlış tıklama koruması</source>
        <translation>Accidental click guard</translation>
    </message>
    <message>
        <source>Düğmeler bu süre boyunca pasif kalır ve süre görünür bir dolguyla gösterilir.</source>
        <translation>The buttons stay inactive for this long, shown by a visible fill.</translation>
    </message>
    <message>
        <source>0,5 sn</source>
        <translation>0.5 s</translation>
    </message>
    <message>
        <source>1,2 sn</source>
        <translation>1.2 s</translation>
    </message>
    <message>
        <source>2 sn</source>
        <translation>2 s</translation>
    </message>
    <message>
        <source>Yalnızca ana ekranda göster</source>
        <translation>Show on the main screen only</translation>
    </message>
    <message>
        <source>Katılmazsan tekrar uyar</source>
        <translation>Alert again if you don’t join</translation>
    </message>
    <message>
        <source>Toplantı başladıktan sonra bir kez daha uyarılırsın. Katıldıysan veya uyarıyı kapattıysan tekrarlanmaz.</source>
        <translation>You are alerted once more after the meeting starts. Not repeated if you joined or dismissed the alert.</translation>
    </message>
    <message>
        <source>1 dk sonra</source>
        <translation>1 min after</translation>
    </message>
    <message>
        <source>2 dk sonra</source>
        <translation>2 min after</translation>
    </message>
    <message>
        <source>5 dk sonra</source>
        <translation>5 min after</translation>
    </message>
    <message>
        <source>Ne zaman susulsun</source>
        <translation>When to stay silent</translation>
    </message>
    <message>
        <source>Bu anahtarlar birbirinden bağımsızdır. Ekran paylaşımı koruması, odaklanma modu ayarından etkilenmez.</source>
        <translation>These switches are independent of each other. The screen-sharing guard is not affected by the do-not-disturb setting.</translation>
    </message>
    <message>
        <source>Ekran paylaşırken veya kameradayken</source>
        <translation>While sharing the screen or on camera</translation>
    </message>
    <message>
        <source>Kamera kullanımından anlaşılır; ekran kaydı izni istemez.</source>
        <translation>Detected from camera use; needs no screen-recording permission.</translation>
    </message>
    <message>
        <source>Odaklanma modu açıkken</source>
        <translation>While do-not-disturb is on</translation>
    </message>
    <message>
        <source>Ekran kilitliyken</source>
        <translation>While the screen is locked</translation>
    </message>
    <message>
        <source>Tam ekran bir uygulama öndeyken</source>
        <translation>While a full-screen app is in front</translation>
    </message>
    <message>
        <source>Zaten katıldığım toplantı için</source>
        <translation>For a meeting I already joined</translation>
    </message>
    <message>
        <source>Bu süre içinde katıldığın bir toplantı için tekrar uyarılmazsın.</source>
        <translation>You are not alerted again for a meeting you joined within this time.</translation>
    </message>
    <message>
        <source>15 dk</source>
        <translation>15 min</translation>
    </message>
    <message>
        <source>30 dk</source>
        <translation>30 min</translation>
    </message>
    <message>
        <source>Yaklaşma eşiği</source>
        <translation>Imminence threshold</translation>
    </message>
    <message>
        <source>Bu süreden az kalınca vurgula</source>
        <translation>Highlight when less than this remains</translation>
    </message>
    <message>
        <source>Menü çubuğu ve notch bu eşikten sonra dikkat çekici hale gelir.</source>
        <translation>The tray item and the notch become prominent past this threshold.</translation>
    </message>
    <message>
        <source>10 dk</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>Takvim erişimi gerekiyor</source>
        <translation>Calendar access needed</translation>
    </message>
    <message>
        <source>Sistem Ayarları › Gizlilik ve Güvenlik › Takvimler bölümünden izin ver.</source>
        <translation>Orvel cannot read its calendars folder; make the folder readable for your user.</translation>
    </message>
    <message>
        <source>Orvel toplantılarını gösterebilmek için takvimini okumalı.</source>
        <translation>Orvel needs to read your calendar to show your meetings.</translation>
    </message>
    <message>
        <source>Ayarları aç</source>
        <translation>Open Settings</translation>
    </message>
    <message>
        <source>İzin ver</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>Bu sistemde takvim izni için bir ayar sayfası yok: Orvel takvim klasörünü okuyabilmeli.</source>
        <translation>This system has no settings page for calendar access: Orvel must be able to read its calendars folder.</translation>
    </message>
    <message>
        <source>Takvimler</source>
        <translation>Calendars</translation>
    </message>
    <message>
        <source>Hiçbiri seçilmemişse tüm takvimler okunur.</source>
        <translation>If none is selected, all calendars are read.</translation>
    </message>
    <message>
        <source>Takvim bulunamadı</source>
        <translation>No calendars found</translation>
    </message>
    <message>
        <source>Neleri yok say</source>
        <translation>What to ignore</translation>
    </message>
    <message>
        <source>Odak blokları gibi katılımcısız etkinlikler listeyi gereksiz doldurabilir.</source>
        <translation>Events without attendees, such as focus blocks, can clutter the list.</translation>
    </message>
    <message>
        <source>Tüm gün süren etkinlikler</source>
        <translation>All-day events</translation>
    </message>
    <message>
        <source>Reddettiğim etkinlikler</source>
        <translation>Events I declined</translation>
    </message>
    <message>
        <source>Katılımcısı olmayan etkinlikler</source>
        <translation>Events without attendees</translation>
    </message>
    <message>
        <source>Şundan kısa etkinlikler</source>
        <translation>Events shorter than</translation>
    </message>
    <message>
        <source>Sınır yok</source>
        <translation>No limit</translation>
    </message>
    <message>
        <source>Liste</source>
        <translation>List</translation>
    </message>
    <message>
        <source>Kaç toplantı gösterilsin</source>
        <translation>Meetings to show</translation>
    </message>
    <message>
        <source>Kaç gün ileriye bakılsın</source>
        <translation>Days to look ahead</translation>
    </message>
    <message>
        <source>%lld gün</source>
        <translation>%lld days</translation>
    </message>
    <message>
        <source>Menü çubuğu</source>
        <translation>Tray</translation>
    </message>
    <message>
        <source>Menü çubuğunda göster</source>
        <translation>Show in the tray</translation>
    </message>
    <message>
        <source>Toplantı başlığını göster</source>
        <translation>Show the meeting title</translation>
    </message>
    <message>
        <source>Geri sayımı göster</source>
        <translation>Show the countdown</translation>
    </message>
    <message>
        <source>Başlık uzunluğu</source>
        <translation>Title length</translation>
    </message>
    <message>
        <source>Menü çubuğu dolduğunda ikonun kaybolmaması için başlık kısaltılır.</source>
        <translation>The title is shortened so that the icon does not disappear when the panel is full.</translation>
    </message>
    <message>
        <source>Son dakikada saniye göster</source>
        <translation>Show seconds at the end</translation>
    </message>
    <message>
        <source>Kapalıyken geri sayım yalnızca dakikada bir güncellenir; pil tüketimi daha düşüktür.</source>
        <translation>When off, the countdown updates only once a minute, which uses less battery.</translation>
    </message>
    <message>
        <source>Son 30 sn</source>
        <translation>Last 30 s</translation>
    </message>
    <message>
        <source>Son 1 dk</source>
        <translation>Last 1 min</translation>
    </message>
    <message>
        <source>Son 5 dk</source>
        <translation>Last 5 min</translation>
    </message>
    <message>
        <source>Dil</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Dil değişikliği Orvel yeniden başlatıldığında geçerli olur.</source>
        <translation>A language change takes effect when Orvel restarts.</translation>
    </message>
    <message>
        <source>Arayüz dili</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>Başlangıç</source>
        <translation>Start-up</translation>
    </message>
    <message>
        <source>Oturum açıldığında başlat</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>Dock&apos;ta göster</source>
        <translation>Show in the taskbar</translation>
    </message>
    <message>
        <source>Kapalıyken Orvel yalnızca menü çubuğunda yaşar.</source>
        <translation>When off, Orvel lives only in the tray.</translation>
    </message>
    <message>
        <source>Katılma</source>
        <translation>Joining</translation>
    </message>
    <message>
        <source>Native uygulama kurulu değilse tarayıcıya düşülür; hiçbir durumda elin boş kalmaz.</source>
        <translation>If the native app is not installed, the browser is used; you are never left empty-handed.</translation>
    </message>
    <message>
        <source>Mümkünse uygulamada aç</source>
        <translation>Open in the app when possible</translation>
    </message>
    <message>
        <source>Dil için yeniden başlatılsın mı?</source>
        <translation>Restart for the language?</translation>
    </message>
    <message>
        <source>Yeni dil ancak yeni bir açılışta yüklenir. Sonra dersen tercih kaydedilir ve Orvel&apos;u bir dahaki açışında geçerli olur.</source>
        <translation>The new language is loaded only at a new start. If you choose Later, the choice is saved and applies the next time you open Orvel.</translation>
    </message>
    <message>
        <source>Yeniden başlat</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Sonra</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Toplantıları kaydetmez</source>
        <translation>Never records meetings</translation>
    </message>
    <message>
        <source>Toplantılara bot olarak katılmaz</source>
        <translation>Never joins meetings as a bot</translation>
    </message>
    <message>
        <source>Kimseye mail atmaz</source>
        <translation>Never emails anyone</translation>
    </message>
    <message>
        <source>Takvimin bu Mac&apos;ten çıkmaz</source>
        <translation>Your calendar never leaves this computer</translation>
    </message>
    <message>
        <source>Takvim erişimi</source>
        <translation>Calendar access</translation>
    </message>
    <message>
        <source>Orvel sıradaki toplantını gösterebilmek için takvimini okur. Veriler yalnızca bu Mac&apos;te işlenir, hiçbir yere gönderilmez.</source>
        <translation>Orvel reads your calendar to show your next meeting. The data is processed only on this computer and sent nowhere.</translation>
    </message>
    <message>
        <source>Takvim erişimi verildi</source>
        <translation>Calendar access granted</translation>
    </message>
    <message>
        <source>Takvime eriş</source>
        <translation>Access the calendar</translation>
    </message>
    <message>
        <source>Bildirimler</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Toplantıdan birkaç dakika önce bildirim gönderilir. Bildirimleri kapatsan da tam ekran uyarı çalışmaya devam eder.</source>
        <translation>A notification arrives a few minutes before a meeting. The full-screen alert keeps working even if you turn notifications off.</translation>
    </message>
    <message>
        <source>Bildirimlere izin verildi</source>
        <translation>Notifications allowed</translation>
    </message>
    <message>
        <source>Bildirimlere izin ver</source>
        <translation>Allow notifications</translation>
    </message>
    <message>
        <source>Toplantılarını kaçırmamanı sağlar. Başka hiçbir şey yapmaz.</source>
        <translation>Makes sure you never miss a meeting. Does nothing else.</translation>
    </message>
    <message>
        <source>Nasıl uyarılmak istersin?</source>
        <translation>How would you like to be alerted?</translation>
    </message>
    <message>
        <source>Toplantı zamanı ekranı kaplar. Odağı çalmaz, Esc ile kapanır.</source>
        <translation>Covers the screen at meeting time. Never steals focus; closes with Esc.</translation>
    </message>
    <message>
        <source>Ekran paylaşırken sus</source>
        <translation>Stay silent while sharing the screen</translation>
    </message>
    <message>
        <source>Sunum yaparken uyarı çıkmaz.</source>
        <translation>No alerts while you present.</translation>
    </message>
    <message>
        <source>Orvel&apos;u her açılışta elle başlatmana gerek kalmaz.</source>
        <translation>No need to start Orvel by hand every time.</translation>
    </message>
    <message>
        <source>Bunların hepsini Ayarlar&apos;dan sonradan değiştirebilirsin.</source>
        <translation>You can change all of this later in Settings.</translation>
    </message>
    <message>
        <source>Geri</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Bitir</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Devam</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Genel</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Uyarılar</source>
        <translation>Alerts</translation>
    </message>
    <message>
        <source>Ayarlar</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>ClipboardKit</name>
    <message>
        <source>Görsel</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Sıradaki öğe doğrudan yapıştırılır.</source>
        <translation>The next item is pasted directly.</translation>
    </message>
    <message>
        <source>Sıralı yapıştırma Erişilebilirlik izni ister. Şimdilik sıradaki öğe panoya alınır; yapıştırmayı sen yaparsın.</source>
        <translation>Sequential pasting needs Accessibility permission. For now the next item is put on the clipboard; you paste it yourself.</translation>
    </message>
</context>
<context>
    <name>AwakeKit</name>
    <message>
        <source>30dk</source>
        <translation>30m</translation>
    </message>
    <message>
        <source>1sa</source>
        <translation>1h</translation>
    </message>
    <message>
        <source>2sa</source>
        <translation>2h</translation>
    </message>
    <message>
        <source>Sürekli</source>
        <translation>Always</translation>
    </message>
    <message>
        <source>30 dakika</source>
        <translation>30 minutes</translation>
    </message>
    <message>
        <source>1 saat</source>
        <translation>1 hour</translation>
    </message>
    <message>
        <source>2 saat</source>
        <translation>2 hours</translation>
    </message>
    <message>
        <source>süresiz</source>
        <translation>indefinitely</translation>
    </message>
</context>
<context>
    <name>OrvelUI</name>
    <message>
        <source>En az bir değiştirici tuş (⌘ ⇧ ⌥ ⌃) gerekiyor.</source>
        <translation>At least one modifier key (⌘ ⇧ ⌥ ⌃) is needed.</translation>
    </message>
    <message>
        <source>Bu kısayol başka bir uygulama tarafından kullanılıyor.</source>
        <translation>Another application is using this shortcut.</translation>
    </message>
    <message>
        <source>Kaydedilemedi (kod %d).</source>
        <translation>Could not register (code %d).</translation>
    </message>
</context>
<context>
    <name>DirarIvezuzIri</name>
    <message>
        <source>Sistem Bütünlüğü Koruması</source>
        <translation>System protection</translation>
    </message>
    <message>
        <source>%@ tutuyor</source>
        <translation>Held by %@</translation>
    </message>
    <message>
        <source>%lld süreç tutuyor</source>
        <translation>Held by %lld processes</translation>
    </message>
    <message>
        <source>Kilitli</source>
        <translation>Locked</translation>
    </message>
    <message>
        <source>Bağlı disk imajında</source>
        <translation>On a mounted disk image</translation>
    </message>
    <message>
        <source>Ulaşılamayan ağ diskinde</source>
        <translation>On an unreachable network volume</translation>
    </message>
    <message>
        <source>Yönetici izni gerekiyor</source>
        <translation>Needs administrator rights</translation>
    </message>
    <message>
        <source>%lld girdi</source>
        <translation>%lld entries</translation>
    </message>
    <message>
        <source>Çöp kutusuna at</source>
        <translation>Move to Trash</translation>
    </message>
    <message>
        <source>Zorla sil</source>
        <translation>Force delete</translation>
    </message>
    <message>
        <source>Güvenli sil</source>
        <translation>Secure delete</translation>
    </message>
    <message>
        <source>Sistem Bütünlüğü Koruması altında; araç bunu silmeyi reddediyor.</source>
        <translation>Protected by the system; the tool refuses to delete it.</translation>
    </message>
    <message>
        <source>Engel kaldırılamadı: %@</source>
        <translation>Could not clear the obstacle: %@</translation>
    </message>
    <message>
        <source>İptal edildi.</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <source>Önce kapatmasını iste, 5 sn&apos;de kapanmazsa zorla</source>
        <translation>Ask to quit first, force after 5 s</translation>
    </message>
    <message>
        <source>Doğrudan zorla kapat</source>
        <translation>Force quit at once</translation>
    </message>
</context>
<context>
    <name>OrvelUI</name>
    <message>
        <source>%lldsa</source>
        <translation>%lldh</translation>
    </message>
    <message>
        <source>%lldg</source>
        <translation>%lldd</translation>
    </message>
    <message>
        <source>%llddk</source>
        <translation>%lldm</translation>
    </message>
    <message>
        <source>%lldsa %@dk</source>
        <translation>%lldh %@m</translation>
    </message>
    <message>
        <source>%lld toplantı</source>
        <translation>%lld mtg</translation>
    </message>
    <message>
        <source>%%%lld boş</source>
        <translation>%lld%% free</translation>
    </message>
    <message>
        <source>toplantı yok</source>
        <translation>no meetings</translation>
    </message>
    <message>
        <source>gün boş</source>
        <translation>day free</translation>
    </message>
    <message>
        <source>Günün %%%lld&apos;ü geçti</source>
        <translation>%lld%% of the day gone</translation>
    </message>
    <message>
        <source>Gün henüz başlamadı</source>
        <translation>Day not started</translation>
    </message>
    <message>
        <source>Gün bitti</source>
        <translation>Day over</translation>
    </message>
    <message>
        <source>Katılımcılar · %@ kabul</source>
        <translation>Attendees · %@ accepted</translation>
    </message>
    <message>
        <source>5 dk geç kalıyorum</source>
        <translation>Running 5 min late</translation>
    </message>
    <message>
        <source>Hazır</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Mikrofon kapalı</source>
        <translation>Microphone off</translation>
    </message>
    <message>
        <source>Ses</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Ses kısık</source>
        <translation>Sound low</translation>
    </message>
    <message>
        <source>Kamera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Kamera kapalı</source>
        <translation>Camera off</translation>
    </message>
    <message>
        <source>Sıradakiler</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Yaklaşan toplantı yok</source>
        <translation>No upcoming meetings</translation>
    </message>
    <message>
        <source>Seç</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Hangisi izlensin?</source>
        <translation>Which one to follow?</translation>
    </message>
    <message>
        <source>Kilitle</source>
        <translation>Lock in</translation>
    </message>
    <message>
        <source>%@&apos;da %lld toplantı çakışıyor</source>
        <translation>%2$lld meetings clash at %1$@</translation>
    </message>
    <message>
        <source>%@–%@ boş — derin çalışma bloğu</source>
        <translation>%@–%@ free — deep work block</translation>
    </message>
    <message>
        <source>%lld dk aşım</source>
        <translation>%lld min over</translation>
    </message>
    <message>
        <source>Sustur</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>%lld kişi</source>
        <translation>%lld ppl</translation>
    </message>
</context>
<context>
    <name>OrvelUI</name>
    <message>
        <source>Ayarlar</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Kapat</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Araçlar</source>
        <translation>Tools</translation>
    </message>
</context>
<context>
    <name>CalendarProviders</name>
    <message>
        <source>(Başlıksız)</source>
        <translation>(Untitled)</translation>
    </message>
    <message>
        <source>Google: takvim listesi çözümlenemedi</source>
        <translation>Google: the calendar list could not be read</translation>
    </message>
    <message>
        <source>Google: etkinlikler çözümlenemedi</source>
        <translation>Google: the events could not be read</translation>
    </message>
    <message>
        <source>Google: adres kurulamadı</source>
        <translation>Google: the request address could not be formed</translation>
    </message>
</context>
<context>
    <name>SettingsUI</name>
    <message>
        <source>JSON dosyaları</source>
        <translation>JSON files</translation>
    </message>
    <message>
        <source>Dışa aktar…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>İçe aktar…</source>
        <translation>Import…</translation>
    </message>
    <message>
        <source>Tüm ayarlar varsayılana dönecek</source>
        <translation>All settings will return to their defaults</translation>
    </message>
    <message>
        <source>Varsayılana döndür</source>
        <translation>Restore Defaults</translation>
    </message>
    <message>
        <source>Vazgeç</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Sürüm %@</source>
        <translation>Version %@</translation>
    </message>
    <message>
        <source>Kaydetmez. Toplantıya katılmaz. Kimseye mail atmaz.</source>
        <translation>It doesn’t record. It doesn’t join meetings. It doesn’t email anyone.</translation>
    </message>
    <message>
        <source>Güncellemeleri denetle…</source>
        <translation>Check for Updates…</translation>
    </message>
    <message>
        <source>Dışa aktarılan dosya tüm tercihlerini içerir; başka bir Mac'e taşıyabilirsin.</source>
        <translation>The exported file holds all your preferences; you can take it to another computer.</translation>
    </message>
    <message>
        <source>Gizlilik</source>
        <translation>Privacy</translation>
    </message>
    <message>
        <source>Orvel takvim verini yalnızca bu Mac'te okur. Takvimin, toplantı adların, dosyaların ve pano içeriğin bu bilgisayardan hiç çıkmaz ve hiçbir hesap açman gerekmez.</source>
        <translation>Orvel reads your calendar data only on this computer. Your calendar, meeting names, files and clipboard contents never leave it, and you don’t need to create any account.</translation>
    </message>
    <message>
        <source>Anonim kullanım istatistiği</source>
        <translation>Anonymous usage statistics</translation>
    </message>
    <message>
        <source>Yalnızca hangi özelliğin kullanıldığı sayılır — rastgele bir kurulum kimliğiyle, kim olduğun bilinmeden. Takvim, toplantı adı, dosya ya da pano içeriği asla gönderilmez.</source>
        <translation>Only which features are used is counted — with a random installation ID, without knowing who you are. Calendars, meeting names, files or clipboard contents are never sent.</translation>
    </message>
    <message>
        <source>Kaydedilemedi: %@</source>
        <translation>Could not save: %@</translation>
    </message>
    <message>
        <source>Kaydedildi: %@</source>
        <translation>Saved: %@</translation>
    </message>
    <message>
        <source>Okunamadı: dosya geçerli bir Orvel ayar dosyası değil.</source>
        <translation>Could not read: the file is not a valid Orvel settings file.</translation>
    </message>
    <message>
        <source>Ayarlar içe aktarıldı.</source>
        <translation>Settings imported.</translation>
    </message>
    <message>
        <source>Ayarlar varsayılana döndürüldü.</source>
        <translation>Settings restored to their defaults.</translation>
    </message>
    <message>
        <source>Notch</source>
        <translation>Notch</translation>
    </message>
    <message>
        <source>Notch'u olmayan Mac'lerde ekranın üstünde bir hap gösterilir. Bunu kapatabilirsin.</source>
        <translation>On screens without a notch, a pill is shown at the top of the screen. You can turn this off.</translation>
    </message>
    <message>
        <source>Notch arayüzünü kullan</source>
        <translation>Use the notch interface</translation>
    </message>
    <message>
        <source>Notch'suz ekranlarda da göster</source>
        <translation>Also show on screens without a notch</translation>
    </message>
    <message>
        <source>Üzerine gelince tutamağı göster</source>
        <translation>Show the handle on hover</translation>
    </message>
    <message>
        <source>Notch üzerine gelince altında ince bir çubuk belirir. Panel yalnızca tıklayınca açılır.</source>
        <translation>A thin bar appears below the notch when you hover over it. The panel opens only on click.</translation>
    </message>
    <message>
        <source>Modüller</source>
        <translation>Modules</translation>
    </message>
    <message>
        <source>Kapatılan modül hiç çalışmaz ve kaynak tüketmez.</source>
        <translation>A module that is turned off never runs and uses no resources.</translation>
    </message>
    <message>
        <source>Pano</source>
        <translation>Clipboard</translation>
    </message>
    <message>
        <source>Parola yöneticilerinin işaretlediği içerikler zaten hiç okunmaz. Buradaki liste, işaretlemeyen uygulamalar için.</source>
        <translation>Content that password managers mark is never read anyway. This list is for apps that don’t mark it.</translation>
    </message>
    <message>
        <source>Arşiv sınırı</source>
        <translation>History limit</translation>
    </message>
    <message>
        <source>Sınıra ulaşınca en eskiler silinir. Pinlenmiş öğeler silinmez.</source>
        <translation>When the limit is reached, the oldest items are deleted. Pinned items are kept.</translation>
    </message>
    <message>
        <source>%@ öndeyken yakalama</source>
        <translation>Capture while %@ is in front</translation>
    </message>
    <message>
        <source>Pencere yerleşimi</source>
        <translation>Window placement</translation>
    </message>
    <message>
        <source>Kenara sürükleme, farenin her hareketini dinlemeyi gerektirir ve pil tüketir. Kısayollar bu maliyeti hiç doğurmaz.</source>
        <translation>Dragging to an edge means listening to every mouse movement and costs battery. Shortcuts have no such cost.</translation>
    </message>
    <message>
        <source>Kenara sürükleyerek yerleştir</source>
        <translation>Place by dragging to an edge</translation>
    </message>
    <message>
        <source>Pencereyi ekranın kenarına sürüklediğinde o yarıya oturur.</source>
        <translation>Dragging a window to a screen edge fits it to that half.</translation>
    </message>
    <message>
        <source>Ayırıcıya tıklayarak solundaki öğeleri gizlersin. Gizli öğeleri bir panelde önizlemek Ekran Kaydı izni ister; bu tur o yok.</source>
        <translation>Click the separator to hide the items to its left. Previewing hidden items in a panel would need screen recording permission; this version doesn’t do that.</translation>
    </message>
    <message>
        <source>Ayırıcı öğeyi göster</source>
        <translation>Show the separator item</translation>
    </message>
    <message>
        <source>Menü çubuğuna Orvel'un ayırıcısı eklenir.</source>
        <translation>Adds Orvel’s separator to the menu bar.</translation>
    </message>
    <message>
        <source>İşlemci uzun süre yüksek</source>
        <translation>Processor high for long</translation>
    </message>
    <message>
        <source>Bellek baskısı kritik</source>
        <translation>Memory pressure critical</translation>
    </message>
    <message>
        <source>Disk dolmak üzere</source>
        <translation>Disk almost full</translation>
    </message>
    <message>
        <source>İşlemci %%90'ın üstünde %lld sn kalırsa.</source>
        <translation>If the processor stays above 90%% for %lld s.</translation>
    </message>
    <message>
        <source>Bellek baskısı kritiğe çıkıp %lld sn dayanırsa.</source>
        <translation>If memory pressure turns critical and lasts %lld s.</translation>
    </message>
    <message>
        <source>Boş alan %%5'in altına inip %lld sn dayanırsa.</source>
        <translation>If free space drops below 5%% and stays there %lld s.</translation>
    </message>
    <message>
        <source>Orvel'un kendi öğesi toplantı geri sayımını taşıyor; ölçümler ayrı bir öğede durur. Tıklayınca sistem panosu açılır.</source>
        <translation>Orvel’s own item carries the meeting countdown; the metrics sit in a separate item. Clicking it opens the system dashboard.</translation>
    </message>
    <message>
        <source>Uyarı notch bandında görünür, bildirim gönderilmez. Bir eşik anlık aşıldığında değil, bir süre dayandığında uyarılırsın; tetiklendikten sonra da bir süre susar.</source>
        <translation>Alerts appear in the notch band; no notification is sent. You are alerted when a threshold holds for a while, not the moment it is crossed, and after an alert it stays quiet for a while.</translation>
    </message>
    <message>
        <source>Ölçüm</source>
        <translation>Measuring</translation>
    </message>
    <message>
        <source>Hiçbir ölçüm izin istemez. Notch kapalı ve gösterge gizliyken hiçbir şey ölçülmez.</source>
        <translation>No measurement needs a permission. With the notch off and the indicator hidden, nothing is measured.</translation>
    </message>
    <message>
        <source>Ekonomik tempo</source>
        <translation>Economy pace</translation>
    </message>
    <message>
        <source>Sakin göstergede iki yerine beş saniyede bir ölçülür. Pano açıkken değişmez.</source>
        <translation>The idle indicator measures every five seconds instead of two. Unchanged while the dashboard is open.</translation>
    </message>
    <message>
        <source>Kısayolu kaldır</source>
        <translation>Remove shortcut</translation>
    </message>
    <message>
        <source>Tuşa bas…</source>
        <translation>Press keys…</translation>
    </message>
    <message>
        <source>Atanmadı</source>
        <translation>Not set</translation>
    </message>
    <message>
        <source>Klavye kısayolları</source>
        <translation>Keyboard shortcuts</translation>
    </message>
    <message>
        <source>Kısayollar sistem genelinde çalışır ve Erişilebilirlik izni gerektirmez. Kaydedilemeyen bir kısayol varsa nedeni burada yazar.</source>
        <translation>Shortcuts work system-wide and need no accessibility permission. If a shortcut cannot be registered, the reason is shown here.</translation>
    </message>
    <message>
        <source>Kısayol atanabilen eylem yok</source>
        <translation>No actions can take a shortcut</translation>
    </message>
    <message>
        <source>Bu sekmenin ayarları henüz hazır değil; sonraki bir sürümde burada olacak.</source>
        <translation>This tab’s settings are not ready yet; they will be here in a later version.</translation>
    </message>
    <message>
        <source>Araçlar</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Sistem</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Uyanık tut</source>
        <translation>Keep Awake</translation>
    </message>
    <message>
        <source>Kısayollar</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>Otomasyon</source>
        <translation>Automation</translation>
    </message>
    <message>
        <source>Hakkında</source>
        <translation>About</translation>
    </message>
</context>
<context>
    <name>DirarIvezuzIri</name>
    <message>
        <source>Ayarlar</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Önbellek</source>
        <translation>Cache</translation>
    </message>
    <message>
        <source>Uygulama verisi</source>
        <translation>Application data</translation>
    </message>
    <message>
        <source>Kapsayıcı</source>
        <translation>Sandbox</translation>
    </message>
    <message>
        <source>Kayıtlı durum</source>
        <translation>Saved state</translation>
    </message>
    <message>
        <source>Açılış öğesi</source>
        <translation>Startup item</translation>
    </message>
    <message>
        <source>Yan dosya</source>
        <translation>Sidecar file</translation>
    </message>
    <message>
        <source>Yönetici izni gerektiren silme bu kurulumda kullanılamıyor: yardımcı servis kurulu değil. Diğer bütün engel türleri yardımcı olmadan da çalışıyor.</source>
        <translation>Deleting with administrator rights is not available in this installation: the helper service is not installed. Every other kind of blocker works without the helper.</translation>
    </message>
    <message>
        <source>Yardımcı servise izin verilmedi. Yönetici parolasıyla yeniden deneyebilirsin.</source>
        <translation>The helper service was not allowed. You can try again with the administrator password.</translation>
    </message>
    <message>
        <source>Yardımcı servis kaydedilemedi: %@</source>
        <translation>Could not register the helper service: %@</translation>
    </message>
</context>
</TS>
