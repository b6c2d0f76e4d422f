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
</TS>
