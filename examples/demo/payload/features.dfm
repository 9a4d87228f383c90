object FeaturesPage: TPoolTemplate
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = '$TITLE$ Setup - Select Features'
  ClientHeight = 360
  ClientWidth = 495
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poScreenCenter
  object Banner: TPanel
    Left = 0
    Top = 0
    Width = 495
    Height = 58
    BevelOuter = bvNone
    Caption = ''
    Color = clWhite
    TabOrder = 0
    object Heading: TLabel
      Left = 20
      Top = 12
      Width = 440
      Height = 13
      AutoSize = False
      Caption = 'Select Features'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Subheading: TLabel
      Left = 32
      Top = 31
      Width = 440
      Height = 13
      AutoSize = False
      Caption = 'Choose the features of $TITLE$ you want to install.'
    end
  end
  object BannerLine: TBevel
    Left = 0
    Top = 58
    Width = 495
    Height = 2
    Shape = bsTopLine
  end
  object Intro: TLabel
    Left = 20
    Top = 68
    Width = 455
    Height = 26
    AutoSize = False
    Caption = 'Click the icon of a feature to change how it is installed. The program files are always installed.'
    WordWrap = True
  end
  object Features: TTreeView
    Tag = 1
    Left = 20
    Top = 98
    Width = 250
    Height = 148
    Indent = 19
    TabOrder = 1
  end
  object DescriptionBox: TGroupBox
    Left = 282
    Top = 92
    Width = 193
    Height = 154
    Caption = 'Feature Description'
    TabOrder = 2
    object Description: TStaticText
      Tag = 2
      Left = 8
      Top = 18
      Width = 177
      Height = 86
      AutoSize = False
      Caption = ''
      TabOrder = 0
      WordWrap = True
    end
    object FeatureSizeLabel: TLabel
      Left = 8
      Top = 110
      Width = 177
      Height = 13
      AutoSize = False
      Caption = 'This feature needs:'
    end
    object FeatureSize: TStaticText
      Tag = 3
      Left = 8
      Top = 128
      Width = 177
      Height = 17
      AutoSize = False
      Caption = ''
      TabOrder = 1
    end
  end
  object SelectedLabel: TLabel
    Left = 20
    Top = 256
    Width = 290
    Height = 13
    AutoSize = False
    Caption = 'Space required by the selected features:'
  end
  object SelectedSize: TStaticText
    Tag = 4
    Left = 316
    Top = 256
    Width = 159
    Height = 17
    AutoSize = False
    Caption = ''
    TabOrder = 3
  end
  object FreeLabel: TLabel
    Left = 20
    Top = 273
    Width = 290
    Height = 13
    AutoSize = False
    Caption = 'Space available on the destination drive:'
  end
  object FreeSpace: TStaticText
    Tag = 5
    Left = 316
    Top = 273
    Width = 159
    Height = 17
    AutoSize = False
    Caption = ''
    TabOrder = 4
  end
  object RemainingLabel: TLabel
    Left = 20
    Top = 290
    Width = 290
    Height = 13
    AutoSize = False
    Caption = 'Space left after installing:'
  end
  object Remaining: TStaticText
    Tag = 6
    Left = 316
    Top = 290
    Width = 159
    Height = 17
    AutoSize = False
    Caption = ''
    TabOrder = 5
  end
  object ButtonLine: TBevel
    Left = 0
    Top = 313
    Width = 495
    Height = 2
    Shape = bsTopLine
  end
  object Back: TButton
    Tag = 2
    Left = 247
    Top = 326
    Width = 75
    Height = 23
    Caption = '< &Back'
    TabOrder = 20
  end
  object Next: TButton
    Tag = 1
    Left = 322
    Top = 326
    Width = 75
    Height = 23
    Caption = '&Next >'
    Default = True
    TabOrder = 21
  end
  object Cancel: TButton
    Tag = 3
    Left = 409
    Top = 326
    Width = 75
    Height = 23
    Cancel = True
    Caption = 'Cancel'
    TabOrder = 22
  end
end
